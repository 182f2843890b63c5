/* miniaudio.h (stand-in): the part of miniaudio's engine API that AudioPlayer
 * calls, for builds that have no real miniaudio.h (Linux, the Windows CI build).
 * Names, argument order and meaning follow miniaudio's public documentation, so
 * AudioPlayer compiles unchanged against either; the structures' contents are
 * our own. The behaviour behind it (StandinEngine.cpp) is a null output device
 * driven by a clock plus decoding through libsndfile where the build has it.
 * It declares nothing AudioPlayer does not call, and knows no flags, groups,
 * fences or configurations beyond the defaults. */
#ifndef QUORVALIN_MINIAUDIO_STANDIN_H
#define QUORVALIN_MINIAUDIO_STANDIN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MA_API extern

typedef uint8_t  ma_uint8;
typedef uint32_t ma_uint32;
typedef uint64_t ma_uint64;
typedef ma_uint32 ma_bool32;
#define MA_TRUE  1
#define MA_FALSE 0

typedef ma_uint8 ma_channel;

typedef enum {
    MA_SUCCESS         =   0,
    MA_ERROR           =  -1,
    MA_INVALID_ARGS    =  -2,
    MA_OUT_OF_MEMORY   =  -4,
    MA_DOES_NOT_EXIST  =  -7,
    MA_INVALID_FILE    = -10,
    MA_NOT_IMPLEMENTED = -29
} ma_result;

typedef enum {
    ma_format_unknown = 0,
    ma_format_u8      = 1,
    ma_format_s16     = 2,
    ma_format_s24     = 3,
    ma_format_s32     = 4,
    ma_format_f32     = 5
} ma_format;

/* Opaque parts of the stand-in (StandinEngine.cpp). */
struct ma_standin_engine;
struct ma_standin_sound;
struct ma_standin_source;

typedef struct ma_engine_config ma_engine_config; /* only NULL (the defaults) */
typedef struct ma_fence ma_fence;                 /* only NULL */

typedef struct ma_engine ma_engine;
struct ma_engine {
    struct ma_standin_engine* pState;
};

typedef struct ma_sound ma_sound;
struct ma_sound {
    struct ma_standin_sound* pState;
};
typedef ma_sound ma_sound_group; /* only NULL */

/* A data source is any object that starts with a data source base. The only
 * data sources this stand-in makes are its decoders. */
typedef void ma_data_source;
typedef struct ma_data_source_base {
    struct ma_standin_source* pSource;
} ma_data_source_base;

typedef struct ma_decoder_config {
    ma_format format;     /* ma_format_unknown: the data's own */
    ma_uint32 channels;   /* 0: the data's own */
    ma_uint32 sampleRate; /* 0: the data's own */
} ma_decoder_config;

typedef struct ma_decoder ma_decoder;
struct ma_decoder {
    ma_data_source_base ds;
};

/* [SECTION] Engine */
MA_API ma_result ma_engine_init(const ma_engine_config* pConfig, ma_engine* pEngine);
MA_API void ma_engine_uninit(ma_engine* pEngine);
MA_API ma_uint32 ma_engine_get_sample_rate(const ma_engine* pEngine);
MA_API ma_result ma_engine_play_sound(ma_engine* pEngine, const char* pFilePath, ma_sound_group* pGroup);

/* [SECTION] Sounds */
MA_API ma_result ma_sound_init_from_file(ma_engine* pEngine, const char* pFilePath, ma_uint32 flags,
                                         ma_sound_group* pGroup, ma_fence* pDoneFence, ma_sound* pSound);
MA_API ma_result ma_sound_init_from_data_source(ma_engine* pEngine, ma_data_source* pDataSource, ma_uint32 flags,
                                                ma_sound_group* pGroup, ma_sound* pSound);
MA_API void ma_sound_uninit(ma_sound* pSound);
MA_API ma_result ma_sound_start(ma_sound* pSound);
MA_API ma_result ma_sound_stop(ma_sound* pSound);
MA_API ma_result ma_sound_seek_to_pcm_frame(ma_sound* pSound, ma_uint64 frameIndex);
MA_API ma_result ma_sound_get_data_format(ma_sound* pSound, ma_format* pFormat, ma_uint32* pChannels,
                                          ma_uint32* pSampleRate, ma_channel* pChannelMap, size_t channelMapCap);
MA_API ma_bool32 ma_sound_is_playing(const ma_sound* pSound);

/* [SECTION] Decoders */
MA_API ma_decoder_config ma_decoder_config_init_default(void);
MA_API ma_result ma_decoder_init_memory(const void* pData, size_t dataSize, const ma_decoder_config* pConfig,
                                        ma_decoder* pDecoder);
MA_API ma_result ma_decoder_uninit(ma_decoder* pDecoder);

#ifdef __cplusplus
}
#endif

#endif /* QUORVALIN_MINIAUDIO_STANDIN_H */

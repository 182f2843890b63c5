// PreviewExport.cpp: the preview video export's steps on the IDE object:
// start, one capture and one frame file per interface frame under a frozen,
// manually set transport, the encoder run at the end, and the reset that puts
// the transport, the track position and the music back. The frames live in a
// folder of their own in the temporary folder, removed when an export ends,
// except after a failed encode: then they are the user's only result and stay.
#include "editor/shell/QuorvalinIDE.h"

#include "audio/AudioPlayer.h"
#include "build/platform/CommandShell.h"
#include "core/PathText.h"
#include "editor/workbench/VideoExport.h"
#include "graphics/GpuDevice.h"
#include "graphics/PictureGpu.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"

#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace Quorvalin {

namespace {

// The same message is used when ffmpeg is not found on PATH and when its process fails to start.
constexpr char kLaunchFailure[] = "Could not launch ffmpeg. Ensure ffmpeg is installed and available on PATH.";

// The transport as it was before the export, with the clock reading dropped
// (the next update takes one frame step, not the export's wall time), the
// track position (so no row fires again) and the music at the restored time.
void RestoreSavedTransport(QuorvalinIDE& ide) {
    const VideoExportState& saved = ide.videoExport;
    ide.transport = saved.savedTransport;
    ide.transport.lastClock = 0.0;
    ide.content.track.currentRow = saved.savedCurrentRow;
    ide.content.track.lastRow = saved.savedLastRow;
    const int clip = saved.savedMusicClip;
    AudioPlayer* audio = ide.gpu.audioPlayer;
    // A saved clip index outside the current clip list, or a missing audio player, leaves the
    // music stopped.
    if (clip < 0 || clip >= static_cast<int>(ide.content.audioClips.size()) || audio == nullptr) {
        return;
    }
    // If loading fails, currentMusicClip is not updated.
    if (!audio->LoadFile(ide.content.audioClips[static_cast<std::size_t>(clip)].path)) {
        return;
    }
    // Seeking before Play makes playback resume at the restored time instead of the clip's start.
    audio->SeekSeconds(static_cast<float>(ide.transport.time));
    if (ide.transport.state == 1) {
        audio->Play();
    }
    ide.content.currentMusicClip = clip;
}

// Called with 0 at start and then on every step with the frame's time. The transport's time is set
// from the frame index and is never advanced by the clock.
void FreezeTransportAt(TransportState& transport, double seconds) {
    transport.state = 2;
    transport.manualClock = true;
    transport.time = seconds;
    transport.lastClock = 0.0;
}

}  // namespace

bool QuorvalinIDE::StartPreviewExport(const std::string& outputPath, std::uint32_t width, std::uint32_t height,
                                      std::uint32_t framesPerSecond) {
    VideoExportState& state = videoExport;
    // Any empty or zero setting fails before anything but the status is touched.
    if (outputPath.empty() || width == 0 || height == 0 || framesPerSecond == 0) {
        state.status = "Invalid export settings.";
        return false;
    }
    if (gpu.device == nullptr || gpu.previewPass == nullptr) {
        state.status = "Preview renderer is not initialized.";
        return false;
    }
    // Clears any leftover export and its frames folder, without restoring the transport.
    ResetPreviewExport(false);

    const double duration =
        ExportDurationSeconds(view.mode, state.fullTimeline, state.seconds, content.track, transport.bpm);
    state.frameCount = ExportFrameCount(framesPerSecond, duration);
    state.frameIndex = 0;
    // -1 marks that no captured frame is waiting to be written.
    state.capturedIndex = -1;
    state.framePending = false;
    state.width = width;
    state.height = height;
    state.framesPerSecond = framesPerSecond;
    // Absolute, so the encoder never reads the name as one of its options.
    std::error_code error;
    const fs::path output = fs::absolute(PathFromUtf8(outputPath), error);
    // If making the path absolute fails, the path is kept as given.
    state.outputPath = error ? outputPath : PathToUtf8(output);

    // The platform's temporary folder is tried first, then the standard library's.
    fs::path temporary = platform::TempFolder().value_or(fs::path());
    if (temporary.empty()) {
        temporary = fs::temp_directory_path(error);
    }
    // The milliseconds since boot make the folder name differ from one export to the next.
    const fs::path folder =
        temporary.empty()
            ? fs::path()
            : CreateFreshFolder(temporary, "quorvalin_preview_export_" +
                                               std::to_string(platform::MillisecondsSinceBoot()));
    if (folder.empty()) {
        state.status = "Failed to create temporary export folder.";
        return false;
    }
    // From here framesFolder owns the folder. Remove deletes it, which every ending except a
    // failed encode does.
    state.framesFolder.Adopt(PathToUtf8(folder));

    // Saved before StopMusic and the freeze, so the restore gets back the state the user had.
    state.savedTransport = transport;
    state.savedCurrentRow = content.track.currentRow;
    state.savedLastRow = content.track.lastRow;
    state.savedMusicClip = content.currentMusicClip;
    StopMusic();
    FreezeTransportAt(transport, 0.0);
    // The preview target is sized to the export so the captures match the requested size.
    ResizePreviewTarget(width, height);

    state.status = "Exporting preview video: 0/" + std::to_string(state.frameCount) + " frames (" +
                   std::to_string(width) + "x" + std::to_string(height) + " @ " + std::to_string(framesPerSecond) +
                   " fps)";
    state.exporting = true;
    state.encoding = false;
    return true;
}

void QuorvalinIDE::StepPreviewExport() {
    VideoExportState& state = videoExport;
    if (!state.exporting) {
        return;
    }
    // Each interface frame runs this step, then the render, then CaptureExportReadback. The
    // capture made after the previous step is written here, one step later.
    if (state.framePending) {
        if (!WritePpmFrame()) {
            state.status = "Failed while writing exported frame to disk.";
            ResetPreviewExport(true);
            return;
        }
        state.framePending = false;
        state.capturedIndex = -1;
        ++state.frameIndex;
        // The check follows the write, so a frame count of 0 still writes frame 0 before
        // finishing.
        if (state.frameIndex >= state.frameCount) {
            FinishPreviewExport();
            return;
        }
    }
    // Frame i sits at i / fps seconds; for example, frame 45 at 30 fps is at 1.5 s.
    FreezeTransportAt(transport, static_cast<double>(state.frameIndex) / static_cast<double>(state.framesPerSecond));
    state.status = "Exporting preview video: " + std::to_string(state.frameIndex) + "/" +
                   std::to_string(state.frameCount) + " frames";
}

void QuorvalinIDE::CaptureExportReadback(ID3D12GraphicsCommandList* list) {
    VideoExportState& state = videoExport;
    ID3D12Resource* target = gpu.previewTarget.texture.Get();
    // When nothing can be captured, framePending stays false, so the next step freezes at the same
    // frame time again.
    if (list == nullptr || gpu.device == nullptr || !gpu.device->device || target == nullptr ||
        gpu.previewTarget.width == 0 || gpu.previewTarget.height == 0) {
        return;
    }
    ID3D12Device* device = gpu.device->device.Get();
    const D3D12_RESOURCE_DESC desc = target->GetDesc();
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint = {};
    UINT64 totalBytes = 0;
    // The footprint carries the row pitch that D3D12 pads to a multiple of 256 bytes. A 1000-pixel
    // row of 4-byte pixels holds 4000 bytes but has a 4096-byte pitch.
    device->GetCopyableFootprints(&desc, 0, 1, 0, &footprint, nullptr, nullptr, &totalBytes);

    // The read-back buffer is remade only when the total size or the pitch changes.
    if (!state.readback || state.readbackSize != totalBytes || state.readbackRowPitch != footprint.Footprint.RowPitch) {
        DeferRelease(std::move(state.readback));
        state.readbackSize = 0;
        state.readbackRowPitch = 0;

        // Describe and create the read-back buffer the frame is copied into.
        D3D12_HEAP_PROPERTIES heap = {};
        heap.Type = D3D12_HEAP_TYPE_READBACK;
        D3D12_RESOURCE_DESC buffer = {};
        buffer.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
        buffer.Width = totalBytes;
        buffer.Height = 1;
        buffer.DepthOrArraySize = 1;
        buffer.MipLevels = 1;
        buffer.Format = DXGI_FORMAT_UNKNOWN;
        buffer.SampleDesc.Count = 1;
        buffer.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
        buffer.Flags = D3D12_RESOURCE_FLAG_NONE;
        if (FAILED(device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &buffer,
                                                   D3D12_RESOURCE_STATE_COPY_DEST, nullptr,
                                                   IID_PPV_ARGS(&state.readback)))) {
            state.readback.Reset();
            state.status = "Failed to allocate export readback buffer.";
            // A failed allocation ends the export and restores the transport.
            ResetPreviewExport(true);
            return;
        }
        state.readback->SetName(L"Preview export read-back");
        state.readbackSize = totalBytes;
        state.readbackRowPitch = footprint.Footprint.RowPitch;
    }
    // The frame file follows what is copied, whatever size the export asked for.
    state.readbackWidth = footprint.Footprint.Width;
    state.readbackHeight = footprint.Footprint.Height;

    // The target is taken to be in pixel-shader-resource state and is returned to it after the
    // copy.
    picture_gpu::Transition(list, target, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE,
                            D3D12_RESOURCE_STATE_COPY_SOURCE);
    D3D12_TEXTURE_COPY_LOCATION destination = {};
    destination.pResource = state.readback.Get();
    destination.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    destination.PlacedFootprint = footprint;
    D3D12_TEXTURE_COPY_LOCATION source = {};
    source.pResource = target;
    source.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
    source.SubresourceIndex = 0;
    list->CopyTextureRegion(&destination, 0, 0, 0, &source, nullptr);
    picture_gpu::Transition(list, target, D3D12_RESOURCE_STATE_COPY_SOURCE,
                            D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);

    state.framePending = true;
    // Tags the capture with the frame it shows; this index names the frame file.
    state.capturedIndex = static_cast<std::int64_t>(state.frameIndex);
}

bool QuorvalinIDE::WritePpmFrame() {
    const VideoExportState& state = videoExport;
    if (!state.readback || state.capturedIndex < 0 || state.readbackSize == 0 || state.readbackRowPitch == 0 ||
        state.readbackWidth == 0 || state.readbackHeight == 0) {
        return false;
    }
    // The rows read must lie inside the buffer the footprint was made for.
    const std::uint64_t needed =
        state.readbackRowPitch * (state.readbackHeight - 1) + 4ull * state.readbackWidth;
    if (needed > state.readbackSize) {
        return false;
    }
    void* mapped = nullptr;
    // The whole buffer is declared as read.
    const D3D12_RANGE readRange = {0, static_cast<SIZE_T>(state.readbackSize)};
    if (FAILED(state.readback->Map(0, &readRange, &mapped)) || mapped == nullptr) {
        return false;
    }
    const std::string bytes = PpmFrameBytes(static_cast<const std::uint8_t*>(mapped), state.readbackRowPitch,
                                            state.readbackWidth, state.readbackHeight);
    // An empty written range tells D3D12 the CPU wrote nothing. The buffer is unmapped before the
    // file work begins.
    const D3D12_RANGE nothingWritten = {0, 0};
    state.readback->Unmap(0, &nothingWritten);

    // trunc replaces any file left under the same frame name.
    std::ofstream file(PathFromUtf8(state.framesFolder.Path()) / ExportFrameFileName(state.capturedIndex),
                       std::ios::binary | std::ios::trunc);
    if (!file.is_open()) {
        return false;
    }
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.flush();
    return file.good();
}

void QuorvalinIDE::FinishPreviewExport() {
    VideoExportState& state = videoExport;
    // exporting is cleared first so StepPreviewExport does nothing more. The encode runs to its
    // end before this method returns.
    state.exporting = false;
    state.encoding = true;
    std::string message;
    const bool encoded = EncodeFramesWithFfmpeg(PathToUtf8(ExportInputPattern(PathFromUtf8(state.framesFolder.Path()))),
                                                state.outputPath, state.framesPerSecond, message);
    // The transport is restored whatever the encode's result.
    RestoreSavedTransport(*this);
    state.encoding = false;
    state.framePending = false;
    state.capturedIndex = -1;
    DeferRelease(std::move(state.readback));
    state.readbackSize = 0;
    state.readbackRowPitch = 0;
    if (encoded) {
        // On success the frames are deleted, and the status shows the output path rather than the
        // encoder message.
        state.framesFolder.Remove();
        state.status = "Preview export complete: " + state.outputPath;
    } else {
        // The frames are all the user has of this export: they stay.
        state.status = "Preview export failed: " + message + " The frames are kept in '" +
                       state.framesFolder.GiveUp() + "'.";
    }
}

bool QuorvalinIDE::EncodeFramesWithFfmpeg(const std::string& inputPattern, const std::string& outputPath,
                                          std::uint32_t framesPerSecond, std::string& message) {
    const std::optional<fs::path> program = platform::FindProgramOnPath("ffmpeg");
    if (!program) {
        message = kLaunchFailure;
        return false;
    }
    std::error_code error;
    // The output path is made absolute, falling back to the given text when that fails.
    fs::path output = fs::absolute(PathFromUtf8(outputPath), error);
    if (error) {
        output = PathFromUtf8(outputPath);
    }
    platform::ProcessStart start;
    start.program = *program;
    start.arguments = FfmpegArguments(PathFromUtf8(inputPattern), framesPerSecond, output);
    const std::unique_ptr<platform::ChildProcess> child = platform::StartProcess(start, nullptr);
    if (!child) {
        message = kLaunchFailure;
        return false;
    }
    // Waits for the child before reading its exit code; any nonzero code is reported as a failure.
    child->Wait(-1);
    const int code = child->ExitCode();
    if (code != 0) {
        message = "ffmpeg exited with code " + std::to_string(code) + ".";
        return false;
    }
    // On success this message only fills the out parameter; FinishPreviewExport shows the message
    // only on failure.
    message = "ok";
    return true;
}

void QuorvalinIDE::ResetPreviewExport(bool restoreTransport) {
    VideoExportState& state = videoExport;
    state.exporting = false;
    state.encoding = false;
    state.framePending = false;
    state.capturedIndex = -1;
    DeferRelease(std::move(state.readback));
    state.readbackSize = 0;
    state.readbackRowPitch = 0;
    // Start passes false; failures during the export pass true.
    if (restoreTransport) {
        RestoreSavedTransport(*this);
    }
    // The frames folder is removed on every reset, unlike after a failed encode in
    // FinishPreviewExport.
    state.framesFolder.Remove();
}

}  // namespace Quorvalin

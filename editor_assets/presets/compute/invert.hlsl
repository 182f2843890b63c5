// Invert: writes the negative of the input image; param0 blends it in (0 to 1).
Texture2D<float4> inputTexture : register(t0);
RWTexture2D<float4> outputTexture : register(u0);
cbuffer Params : register(b0) {
    float param0;
    float param1;
    float param2;
    float param3;
    float time;
    float invWidth;
    float invHeight;
    uint frame;
};

[numthreads(8, 8, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    float4 color = inputTexture.Load(int3(id.xy, 0));
    float3 inverted = 1.0 - color.rgb;
    outputTexture[id.xy] = float4(lerp(color.rgb, inverted, saturate(param0)), color.a);
}

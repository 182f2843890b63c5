// Leaves a fading trail: the brighter of this frame and the last one, dimmed.
float4 main(float2 fragCoord, float2 iResolution, float iTime) {
    int2 pixel = int2(fragCoord);
    float4 now = iChannel0.Load(int3(pixel, 0));
    float4 before = iChannel1.Load(int3(pixel, 0));
    return max(now, before * 0.85);
}

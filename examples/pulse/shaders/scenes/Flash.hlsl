// A full-screen flash that fades out over each bar.
float4 main(float2 fragCoord, float2 iResolution, float iTime) {
    float fade = 1.0 - fBarBeat / 4.0;
    float2 uv = fragCoord / iResolution;
    return float4(fade, fade * uv.x, fade * uv.y, 1.0);
}

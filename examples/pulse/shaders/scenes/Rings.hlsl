// Concentric rings that pulse on every beat.
float4 main(float2 fragCoord, float2 iResolution, float iTime) {
    float2 uv = (fragCoord - 0.5 * iResolution) / iResolution.y;
    float pulse = 1.0 - frac(fBeat);
    float rings = 0.5 + 0.5 * sin(length(uv) * 40.0 - iTime * 6.0);
    return float4(rings * (0.4 + 0.6 * pulse), rings * 0.3, 0.6, 1.0);
}

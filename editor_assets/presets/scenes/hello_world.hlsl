// Hello, world: a colour wave that moves with time and pulses on the beat.
float4 main(float2 fragCoord, float2 iResolution, float iTime) {
    float2 uv = fragCoord / iResolution;
    float3 color = 0.5 + 0.5 * cos(iTime + uv.xyx + float3(0.0, 2.0, 4.0));
    float pulse = 1.0 - frac(fBeat);
    return float4(color * (0.75 + 0.25 * pulse), 1.0);
}

// Sixteen vertical bars; the one under the current sixteenth lights up.
float4 main(float2 fragCoord, float2 iResolution, float iTime) {
    float column = floor(fragCoord.x / iResolution.x * 16.0);
    float lit = column == fBarBeat16 ? 1.0 : 0.15;
    float shade = 0.5 + 0.5 * sin(iTime + column);
    return float4(lit, lit * shade, 0.2, 1.0);
}

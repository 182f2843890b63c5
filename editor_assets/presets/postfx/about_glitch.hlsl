// A light glitch: now and then a band of rows slides sideways and the red and
// blue channels drift apart. Reads the previous pass from iChannel0.

float GlitchHash(float n) {
    return frac(sin(n * 91.345) * 47453.5453);
}

float4 main(float2 fragCoord, float2 iResolution, float iTime) {
    float2 uv = fragCoord / iResolution;
    float frame = floor(iTime * 12.0);
    float band = floor(uv.y * 24.0);
    float active = step(0.92, GlitchHash(frame + band * 0.37));
    float shift = (GlitchHash(frame * 1.7 + band) - 0.5) * 0.06 * active;
    float split = 0.004 + 0.006 * active;
    float2 at = float2(frac(uv.x + shift), uv.y);
    float r = iChannel0.Sample(iSampler0, at + float2(split, 0.0)).r;
    float g = iChannel0.Sample(iSampler0, at).g;
    float b = iChannel0.Sample(iSampler0, at - float2(split, 0.0)).b;
    return float4(r, g, b, 1.0);
}

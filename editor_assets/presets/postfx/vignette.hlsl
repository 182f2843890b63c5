// Vignette: darkens the corners of the image at channel 0.
float4 main(float2 fragCoord, float2 iResolution, float iTime) {
    float2 uv = fragCoord / iResolution - 0.5;
    float shade = saturate(1.0 - dot(uv, uv) * 1.5);
    float4 color = iChannel0.Load(int3(int2(fragCoord), 0));
    return float4(color.rgb * shade, 1.0);
}

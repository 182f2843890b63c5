// The About window's live logo: a glowing ring with a "Q" tail over a slow
// starfield. Edit this copy in the workspace's "about" folder; the About
// scene picks it up the next time the IDE starts.

float Hash(float2 p) {
    return frac(sin(dot(p, float2(127.1, 311.7))) * 43758.5453);
}

float Ring(float2 p, float radius, float width) {
    return smoothstep(width, 0.0, abs(length(p) - radius));
}

float4 main(float2 fragCoord, float2 iResolution, float iTime) {
    float2 uv = (fragCoord - 0.5 * iResolution) / min(iResolution.x, iResolution.y);
    float3 color = float3(0.01, 0.02, 0.04);

    float2 cell = floor(fragCoord / 6.0);
    float star = step(0.985, Hash(cell));
    color += star * (0.5 + 0.5 * sin(iTime * 2.0 + Hash(cell + 7.0) * 6.28)) * float3(0.6, 0.8, 1.0);

    float pulse = 0.5 + 0.5 * sin(iTime * 1.5);
    float ring = Ring(uv, 0.28, 0.02 + 0.01 * pulse);
    float2 tail = uv - float2(0.2, -0.2);
    float stroke = smoothstep(0.025, 0.0, abs(tail.x + tail.y)) * step(abs(tail.x - tail.y), 0.18);
    float glow = 0.02 / max(abs(length(uv) - 0.28), 0.002);

    float3 cyan = float3(0.0, 0.9, 0.9);
    color += (ring + stroke) * cyan + glow * cyan * 0.15;
    return float4(saturate(color), 1.0);
}

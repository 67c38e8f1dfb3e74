// Transfer curves of the two camera log encodings the effect speaks (Kessa4 with an exposure
// index, Kessa3 without). The plug-in evaluates them only to build an instance's conversion
// tables, and the test host and tools to encode and view images; rendering only looks tables up.
#pragma once

// The exposure index of every Kessa4 table the effect builds.
constexpr float kExposureIndex = 800.0f;

float kessa4Decode(float v, float exposureIndex);
float kessa4Encode(float x, float exposureIndex);
float kessa3Decode(float t);
float kessa3Encode(float x);

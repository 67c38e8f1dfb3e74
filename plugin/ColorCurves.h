// Transfer curves of the two camera log encodings the effect speaks (Kessa4 with
// an exposure index, Kessa3 without). Only the instance's conversion tables and
// offline tools evaluate them; rendering only looks tables up.
#pragma once

float kessa4Decode(float v, float exposureIndex);
float kessa4Encode(float x, float exposureIndex);
float kessa3Decode(float t);
float kessa3Encode(float x);

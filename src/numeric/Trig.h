// Sine and cosine that give the same bits on every target: built from IEEE-754 +, -, *, / and integer
// operations alone, and correctly rounded (the exact value rounded to nearest, ties to even).
#pragma once

namespace numeric {

// Any finite argument; an infinite or NaN argument gives a NaN.
double Sin(double x);
double Cos(double x);

// The single-precision value rounded once from the exact one.
float Sin(float x);
float Cos(float x);

}  // namespace numeric

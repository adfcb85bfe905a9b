// Fixed whole powers by repeated squaring, for highlights and bands: x^40 is pow_32(x) * pow_8(x).
// The software renderer takes pow(x, y) as exp2(y * log2(x)), two long polynomials for every
// fragment, where a few multiplications give the same value (the compiler shares the squares of
// one x between the factors). For x in [0, 1], as every caller's is.
float pow_2(float x) { return x * x; }
float pow_4(float x) { return pow_2(x * x); }
float pow_8(float x) { return pow_4(x * x); }
float pow_16(float x) { return pow_8(x * x); }
float pow_32(float x) { return pow_16(x * x); }
float pow_64(float x) { return pow_32(x * x); }

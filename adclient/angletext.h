#pragma once
// An impression angle as text with three significant digits: fixed notation
// from 0.1 up to 1000 ("0.866", "1.", "12.5"), else a mantissa and a
// three-digit exponent ("5.e-002", "1.23e+003"); zeros at the end of the
// fraction go but the point stays. Zero is "0.".

constexpr unsigned ADC_ANGLE_TEXT_CAPACITY = 32;

void Adc_FormatAngle(float angle, char (&out)[ADC_ANGLE_TEXT_CAPACITY]);

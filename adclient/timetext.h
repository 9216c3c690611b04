#pragma once
// The client's timestamp text: the UTC date and time with milliseconds, as
// "2006-01-01 13:05:09,123".

// Capacity of a timestamp buffer.
constexpr unsigned ADC_TIME_TEXT_CAPACITY = 64;

// Writes the current timestamp into out (zero-filled first).
void Adc_FormatTimeText(char (&out)[ADC_TIME_TEXT_CAPACITY]);

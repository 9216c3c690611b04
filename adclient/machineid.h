#pragma once
// The machine identifier: the node field of a sequential GUID as
// "XX:XX:XX:XX:XX:XX", and the gamer string made from it.

constexpr unsigned ADC_GAMER_STRING_CAPACITY = 33;

// The MD5 of the machine identifier as 32 lowercase hexadecimal digits.
void Adc_MakeGamerString(char (&out)[ADC_GAMER_STRING_CAPACITY]);

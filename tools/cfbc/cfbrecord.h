#pragma once
// The node records of "cfb" files: key length, padded key, key hash, value
// length, padded value, depth; little-endian words.
#include <string>
#include <vector>

#include "base/types.h"
#include "tools/cfbc/cfgtext.h"

void Cfb_AppendRecord(std::vector<u8>* out, const std::string& name, const std::string& value, u32 depth);
// Every node in order.
std::vector<u8> Cfb_Encode(const std::vector<CfgTextNode>& nodes);

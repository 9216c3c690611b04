#pragma once
// Start and stop of the physics library. init makes the singleton registry,
// registers the default stream factory and prints the start-up banner; quit
// deletes the stream factories and every singleton. init may run again after
// quit.
namespace BaseSystem {

constexpr int VERSION = 4545;
constexpr int BUILD = 20021015;

int init();
int quit();
void printBanner();
// No step of the game asks (the engine starts the library once); tests do.
bool isInitialised();

}  // namespace BaseSystem

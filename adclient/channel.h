#pragma once
// A channel: the connection to one server, over which the jobs send their
// requests one exchange at a time.
#include "adclient/connection.h"

// The port of every server.
constexpr u16 ADC_SERVER_PORT = 80;
constexpr u32 ADC_HOST_CAPACITY = 512;

struct CChannel {
    CNetConnection* connection;
    char host[ADC_HOST_CAPACITY];
    u16 port;
};

// Creates the channel's connection through the factory and starts connecting
// at once; null when nothing could be made.
CChannel* Channel_Create(const char* host, u16 port);
void Channel_Destroy(CChannel* channel);
// Gives the channel's connection its pump.
void Channel_Pump(CChannel* channel);

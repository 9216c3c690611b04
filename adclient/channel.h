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

class CJob;
struct HttpRequest;
struct HttpResponse;

// Exchange statuses.
enum : u32 {
    ADC_EXCHANGE_WORKING = 0,
    ADC_EXCHANGE_ERROR = 1,
    ADC_EXCHANGE_CONNECTING = 2,
};

constexpr u32 ADC_EXCHANGE_SCRATCH = 4096;

// One request of a job over a channel and its response.
struct ChannelExchange {
    CJob* job;
    HttpResponse* parser;
    HttpRequest* request;  // kept until the exchange ends: the send reads it
    bool requestSent;
    u32 status;
    u8 scratch[ADC_EXCHANGE_SCRATCH];
    u8 connectedOnce;
    u8 connectTried;  // the exchange has looked at its connection
    CChannel* channel;
};

// Starts an exchange of job on channel with request (which it takes over);
// false without memory.
bool Exchange_Start(ChannelExchange* exchange, CJob* job, CChannel* channel, HttpRequest* request);
// Drops the request and the parser and, when the exchange was under way,
// the connection.
void Exchange_Cancel(ChannelExchange* exchange);
// Frees what the exchange holds.
void Exchange_End(ChannelExchange* exchange);
// Connects, sends and receives: ADC_EXCHANGE_WORKING (also when the
// response is complete), _ERROR or _CONNECTING.
u32 Channel_Update(ChannelExchange* exchange);

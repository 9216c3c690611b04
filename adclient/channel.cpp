#include "adclient/channel.h"

#include "adclient/state.h"
#include "base/format.h"

CChannel* Channel_Create(const char* host, u16 port) {
    if (!host || !client.connectionFactory) return nullptr;
    auto* channel = static_cast<CChannel*>(Adc_Calloc(1, sizeof(CChannel)));
    if (!channel) return nullptr;
    channel->connection = client.connectionFactory();
    if (!channel->connection) {
        Adc_Free(channel);
        return nullptr;
    }
    Fmt_Copy(channel->host, host);
    channel->port = port;
    channel->connection->Connect(host, port);
    return channel;
}

void Channel_Destroy(CChannel* channel) {
    if (!channel) return;
    channel->connection->Destroy();
    Adc_Free(channel);
}

void Channel_Pump(CChannel* channel) {
    if (channel) channel->connection->Pump();
}

/*
 * Runs HTTP exchanges over a server connection by polling, without waiting. Exchange_Start sets up
 * the request and a parser; repeated calls of Channel_Update then connect, send once and feed what
 * arrives to the parser, which passes the data on to the job. The exchange owns its request and
 * parser but only borrows the channel. A finished response closes the connection, so the next
 * exchange has to connect again.
 */
#include "adclient/channel.h"

#include "adclient/htmllog.h"
#include "adclient/httprequest.h"
#include "adclient/httpresponse.h"
#include "adclient/job.h"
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
    // The name is kept for writing requests and for looking the host up again after a failure.
    Fmt_Copy(channel->host, host);
    channel->port = port;
    channel->connection->Connect(host, port);
    return channel;
}

void Channel_Destroy(CChannel* channel) {
    if (!channel) return;
    // Channel_Create never returns a channel without a connection, so none is tested for here.
    channel->connection->Destroy();
    Adc_Free(channel);
}

void Channel_Pump(CChannel* channel) {
    if (channel) channel->connection->Pump();
}

namespace {

// context is the job that Exchange_Start gave to the parser.
void Consume(void* context, const u8* data, u32 length, bool last) {
    static_cast<CJob*>(context)->OnData(data, length, last);
}

bool Connected(ChannelExchange* x) {
    CNetConnection* connection = x->channel->connection;
    const u32 flags = connection->Flags();
    const bool firstLook = !x->connectTried;
    x->connectTried = 1;
    // Not being connected is the normal state between exchanges, so it doesn't count as a failure.
    const bool failed =
        connection->Error() != ADC_CONN_ERROR_NONE && connection->Error() != ADC_CONN_ERROR_NOT_CONNECTED;
    // Tested first, so that an attempt under way is left to finish and not started again.
    if (flags & ADC_CONN_BUSY) {
        x->status = ADC_EXCHANGE_CONNECTING;
    } else if (flags & ADC_CONN_CONNECTED) {
        x->connectedOnce = 1;
        x->status = ADC_EXCHANGE_WORKING;
    } else if (failed && firstLook) {
        // The connection failed for an earlier exchange (no server then, or
        // its name did not resolve): this one looks the host up and connects
        // again, or a server that was down when the game started would be
        // out of reach for the rest of the game.
        connection->Connect(x->channel->host, x->channel->port);
        x->status = ADC_EXCHANGE_CONNECTING;
    } else if (failed) {
        x->status = ADC_EXCHANGE_ERROR;
    } else {
        // Every exchange ends by closing, so the next one connects again to
        // the address resolved before.
        connection->Connect(nullptr, x->channel->port);
        x->status = ADC_EXCHANGE_CONNECTING;
    }
    return x->status == ADC_EXCHANGE_WORKING;
}

bool SendRequest(ChannelExchange* x) {
    CNetConnection* connection = x->channel->connection;
    if (!Http_Serialise(x->request, x->channel->host)) return false;
    const ByteBuffer* out = x->request->output;
    AdLog_Log(2, "Sending request:\n%s\n",
              AdLog_Escape(reinterpret_cast<const char*>(Buffer_Data(out)), Buffer_Unread(out) < 64 ? Buffer_Unread(out) : 64));
    connection->Send(Buffer_Data(out), Buffer_Unread(out));
    // Set even if the send fails, so a request goes out at most once in an exchange.
    x->requestSent = true;
    return connection->Error() == ADC_CONN_ERROR_NONE;
}

}  // namespace

// The request is taken over in every case: without memory for the parser it is destroyed here, and
// the caller must not free it. The exchange must be zeroed before its first use, because
// Exchange_End reads its pointers.
bool Exchange_Start(ChannelExchange* exchange, CJob* job, CChannel* channel, HttpRequest* request) {
    Exchange_End(exchange);
    exchange->parser = Http_CreateResponse(Consume, job, -1);
    if (!exchange->parser) {
        Http_DestroyRequest(request);
        return false;
    }
    exchange->job = job;
    exchange->channel = channel;
    exchange->request = request;
    return true;
}

void Exchange_Cancel(ChannelExchange* exchange) {
    // Closes the connection only in the middle of an exchange, so that the rest of this response
    // can't reach the next one. After a complete response Channel_Update has closed it already.
    if (exchange->channel && exchange->connectedOnce && exchange->parser &&
        exchange->parser->state != ADC_PARSE_COMPLETE)
        exchange->channel->connection->Disconnect();
    Exchange_End(exchange);
}

void Exchange_End(ChannelExchange* exchange) {
    Http_DestroyRequest(exchange->request);
    Http_DestroyResponse(exchange->parser);
    exchange->request = nullptr;
    exchange->parser = nullptr;
    exchange->requestSent = false;
    // Channel_Update refuses an exchange whose status is an error, so the status must be reset
    // before the exchange is used again. job and channel keep their values.
    exchange->status = ADC_EXCHANGE_WORKING;
    exchange->connectedOnce = 0;
    exchange->connectTried = 0;
}

u32 Channel_Update(ChannelExchange* x) {
    if (!x->channel || !x->channel->connection || !x->parser || x->status == ADC_EXCHANGE_ERROR)
        return ADC_EXCHANGE_ERROR;
    // A finished exchange also reports working, so the caller has to look at the parser's state to
    // tell the two apart.
    if (x->parser->state == ADC_PARSE_COMPLETE) return ADC_EXCHANGE_WORKING;
    // Once connected, the exchange doesn't look for a connection again: a loss in mid-response
    // ends it with an error and the request isn't repeated.
    if (!x->connectedOnce && !Connected(x)) return x->status;
    CNetConnection* connection = x->channel->connection;
    if (x->request && !x->requestSent && !SendRequest(x)) return x->status = ADC_EXCHANGE_ERROR;
    for (;;) {
        const u32 count = connection->Receive(x->scratch, sizeof x->scratch);
        // Zero means either nothing more for now or a broken connection; Error() tells which.
        // Without an error the status stays as it is and the next call goes on receiving.
        if (count == 0) {
            if (x->parser->state != ADC_PARSE_COMPLETE && connection->Error() != ADC_CONN_ERROR_NONE) {
                AdLog_Log(4, "Netdriver error");
                x->status = ADC_EXCHANGE_ERROR;
            }
            return x->status;
        }
        if (!Http_Feed(x->parser, x->scratch, count)) {
            // After a parse failure the rest of the stream has no known boundaries, so the
            // connection can't be used further.
            connection->Disconnect();
            return x->status = ADC_EXCHANGE_ERROR;
        }
        if (x->parser->state == ADC_PARSE_COMPLETE) {
            AdLog_Log(1, "Channel Data RX Complete\n");
            connection->Disconnect();
            return x->status = ADC_EXCHANGE_WORKING;
        }
    }
}

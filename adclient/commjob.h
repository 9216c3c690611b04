#pragma once
// A job that sends one HTTP request over one of the client's channels and
// collects the response body before handing it to its parser.
#include "adclient/body.h"
#include "adclient/channel.h"
#include "adclient/job.h"

constexpr u32 ADC_BODY_CAPACITY = 1024;
// The largest response body a job collects (media downloads have their own).
constexpr u32 ADC_RESPONSE_CAPACITY = 256u << 10;

class CCommJob : public CJob {
public:
    // channelSlot is the client's slot for the channel (its channel may be
    // replaced while the job waits); the body starts empty.
    CCommJob(const char* name, i32 priority, CChannel** channelSlot, u32 method, const char* path);
    ~CCommJob() override;

    // Appends each piece to the response buffer; with the last one, the
    // response is parsed.
    i32 OnData(const u8* data, u32 length, bool last) override;
    // A comm job's first step sends its request, every further one does its
    // work on the exchange.
    bool Start() override { return Send(); }
    bool Update() override { return DoWork(); }
    void Cancel() override;

    // The body of the request.
    BodyWriter body{};

protected:
    // Writes the body and hands the request to the channel; true when the
    // channel has no connection. A request that cannot be built fails the
    // job with a network error.
    bool Send();
    // Pumps the exchange; a network error fails the job.
    bool DoWork();
    // Writes the request body when the job starts (ids and times are those
    // of that moment).
    virtual void WriteBody();
    // The whole response body has arrived; the job sets its state.
    virtual void OnResponse(ByteBuffer* response);

    ByteBuffer* response_ = nullptr;

private:
    bool BuildRequest();

    CChannel** channelSlot_;
    u32 method_;
    char* path_;
    // The body as sent: null and 0 when there is none.
    const u8* sentBody_ = nullptr;
    u32 sentLength_ = 0;
    ChannelExchange exchange_{};
};

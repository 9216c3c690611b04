// The jobs that find the servers and open and close the session.
#include <cstdio>
#include <cstring>

#include "adclient/commjob.h"
#include "adclient/htmllog.h"
#include "adclient/httprequest.h"
#include "adclient/objects.h"
#include "adclient/serverjobs.h"
#include "adclient/session.h"
#include "adclient/state.h"

// Its address, not its text, is the key CJobLocateService::Matches compares, so Jobs_Find has to
// be given this very pointer.
const char* const ADC_LOCATE_JOB_NAME = "CJobLocateService";

namespace {

// While the client shuts down, these responses are not applied.
bool RefuseWhileShuttingDown(CJob* job) {
    // The callers return at once on true, before they read the response.
    if (!client.shuttingDown) return false;
    Objects_SetAllStatus(ADC_STATUS_OBJECT_NOT_FOUND);
    job->Fail(ADC_JOB_FAILED);
    return true;
}

// Asks the locator for the hosts of the zone, impression and media servers and replaces the
// client's three channels with the answer. The other jobs send through these channels, so they
// depend on this one having run.
class CJobLocateService : public CCommJob {
public:
    CJobLocateService()
        : CCommJob(ADC_LOCATE_JOB_NAME, ADC_PRIORITY_SERVER, &client.locatorChannel, ADC_METHOD_POST,
                   "/adsrv/locateService") {}

    bool Matches(const void* key) const override { return key == ADC_LOCATE_JOB_NAME; }
    void OnFailed() override { Objects_SetAllStatus(ADC_STATUS_OBJECT_NOT_FOUND); }

protected:
    void WriteBody() override {
        Body_String(&body, ADC_PROTOCOL_VERSION);
        Body_String(&body, client.skuId);
    }

    void OnResponse(ByteBuffer* response) override {
        if (RefuseWhileShuttingDown(this)) return;
        BodyReader reader;
        Body_StartReading(&reader, Buffer_Data(response), Buffer_Unread(response));
        // Each name is copied out because the next read reuses reader.text. All three are read
        // before a channel is touched, so a reply that ends early leaves the present channels in
        // place.
        char hosts[3][ADC_MAX_RESPONSE_STRING + 1];
        for (auto& host : hosts) {
            if (!Body_ReadString(&reader)) return Fail(ADC_JOB_FAILED);
            std::memcpy(host, reader.text, sizeof host);
        }
        // The order is that of the names in the reply: zone, impression, media.
        const struct {
            CChannel** slot;
            const char* missing;
            const char* found;
        } servers[] = {
            {&client.zoneChannel, "No Zone Serve Command Received from Server", "Zone Server->%s"},
            {&client.impressionChannel, "No Reporting Command Received from Server", "Impession Server->%s"},
            {&client.mediaChannel, "No Media Serve Command Received from Server", "Media Server->%s"},
        };
        for (u32 i = 0; i < 3; ++i) {
            CChannel* channel = nullptr;
            // A disabled service leaves a null channel in its slot, and the job still succeeds.
            if (std::strcmp(hosts[i], "DISABLED") == 0) {
                AdLog_Log(3, "%s", servers[i].missing);
            } else {
                channel = Channel_Create(hosts[i], ADC_SERVER_PORT);
                AdLog_Log(2, servers[i].found, hosts[i]);
            }
            Channel_Destroy(*servers[i].slot);
            *servers[i].slot = channel;
        }
        state = ADC_JOB_SUCCEEDED;
    }
};

// Opens the session with the zone server and takes over the ids and the server time it answers
// with. The session is held by plain pointer, so it must outlive the job.
class CJobCreateSession : public CCommJob {
public:
    explicit CJobCreateSession(CGameSession* session)
        : CCommJob("CJobCreateSession", ADC_PRIORITY_SERVER, &client.zoneChannel, ADC_METHOD_POST,
                   "/adsrv/openSession"),
          session_(session) {}

    void OnFailed() override { Objects_SetAllStatus(ADC_STATUS_OBJECT_NOT_FOUND); }

protected:
    void WriteBody() override {
        Body_String(&body, ADC_PROTOCOL_VERSION);
        Body_String(&body, client.skuId);
        Body_U32(&body, session_->sessionId);
        Body_U32(&body, session_->gamerId);
        // The key travels in its encrypted form; its plain text is used here just for signing.
        Body_Blob(&body, session_->key.encrypted, session_->key.encryptedLength);
        Body_U8(&body, session_->requestFlag);
        Body_String(&body, session_->gamerString);
        // Comes last, after all the fields of the request have been written.
        Body_Sign(&body, session_->key.text, session_->key.length);
    }

    // The session changes only when the signature holds.
    void OnResponse(ByteBuffer* response) override {
        if (RefuseWhileShuttingDown(this)) return;
        BodyReader reader;
        Body_StartReading(&reader, Buffer_Data(response), Buffer_Unread(response));
        // Held in locals until the signature has been checked, so a refused reply leaves the
        // session's old values.
        u32 sessionId, gamerId;
        u64 serverTime;
        if (!Body_ReadU32(&reader, &sessionId) || !Body_ReadU32(&reader, &gamerId) ||
            !Body_ReadU64(&reader, &serverTime) || !Body_ReadString(&reader))
            return Fail(ADC_JOB_FAILED);
        // The signature is the last string read, so reader.text still holds it here; another read
        // in between would replace it.
        if (!Body_CheckSignature(response, reader.text, session_->key.text, session_->key.length)) {
            AdLog_Log(4, "JobCreateSession:Response Signature Verification Failed\n");
            return Fail(ADC_JOB_BAD_SIGNATURE);
        }
        session_->sessionId = sessionId;
        session_->gamerId = gamerId;
        session_->serverTime = serverTime;
        session_->opened = 1;
        // The session's object is found under its fixed name and then renamed to the id, so
        // session 42 becomes "42". A u32 has at most 10 digits, which fits the 16 bytes. Without
        // the object the session is open all the same.
        if (MediaObject* object = Objects_FindOrCreate(ADC_TYPE_SESSION, "session")) {
            char name[16];
            std::snprintf(name, sizeof name, "%u", sessionId);
            object->Rename(name);
            object->pendingStatus = ADC_STATUS_OBJECT_READY;
        }
        AdLog_Log(2, "JobCreateSession:Response Received\n");
        AdLog_Log(2, "SessionID[%d] GamerID[%d]\n", sessionId, gamerId);
        state = ADC_JOB_SUCCEEDED;
    }

private:
    CGameSession* session_;
};

// Tells the server that the session ends and destroys the session when the answer comes. Once that
// has happened, the pointer the caller passed in is no longer valid.
class CJobCloseSession : public CCommJob {
public:
    explicit CJobCloseSession(CGameSession* session)
        : CCommJob("CJobCloseSession", ADC_PRIORITY_SERVER, &client.zoneChannel, ADC_METHOD_POST,
                   "/adsrv/closeSession"),
          session_(session) {}

    bool Matches(const void* key) const override { return key && key == session_; }

    bool Update() override {
        // A job made for a null session finishes here as a success, without calling DoWork.
        if (!session_) {
            state = ADC_JOB_SUCCEEDED;
            return false;
        }
        return DoWork();
    }

protected:
    void WriteBody() override {
        Body_String(&body, ADC_PROTOCOL_VERSION);
        Body_U32(&body, session_->sessionId);
        Body_U32(&body, session_->gamerId);
        Body_U64(&body, session_->Time());
        Body_Sign(&body, session_->key.text, session_->key.length);
    }

    // The content of the reply is not looked at: its arrival is enough to end the session.
    void OnResponse(ByteBuffer*) override {
        AdLog_Log(2, "JobCloseSession:Received CloseSession Response\n");
        AdLog_Log(2, "JobCloseSession:Destroying session(%d)\n", session_->sessionId);
        Adc_DestroySession(session_);
        // Keeps Matches and the log from using the destroyed session, whose id is logged before it
        // goes.
        session_ = nullptr;
        state = ADC_JOB_SUCCEEDED;
    }

private:
    CGameSession* session_;
};

}  // namespace

CJob* Job_LocateService() { return new CJobLocateService; }

// Ids count from 1, so a dependency of 0 ties the job to no other. If the job with that id fails,
// this one is failed with it.
CJob* Job_CreateSession(CGameSession* session, u32 dependency) {
    CJob* job = new CJobCreateSession(session);
    if (job) job->dependency = dependency;
    return job;
}

CJob* Job_CloseSession(CGameSession* session) { return new CJobCloseSession(session); }

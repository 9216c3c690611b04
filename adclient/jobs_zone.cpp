// Entering a zone: the server lists the zone's inventory elements and their
// creatives in tagged records, signed as a whole.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "adclient/commjob.h"
#include "adclient/htmllog.h"
#include "adclient/httprequest.h"
#include "adclient/objects.h"
#include "adclient/serverjobs.h"
#include "adclient/session.h"
#include "adclient/state.h"

namespace {

using AdcString = std::basic_string<char, std::char_traits<char>, AdcAllocator<char>>;
template <typename T>
using AdcVector = std::vector<T, AdcAllocator<T>>;

enum : u8 {
    kTagCrex = 1,
    kTagElement = 3,
    kTagZone = 4,
    kTagSignature = 5,
};

// The crexes and elements by name, read from the object list once: a reply of
// thousands of records would otherwise search the whole list for each.
class ObjectIndex {
public:
    ObjectIndex() {
        // emplace does not replace, so of two objects with the same type and name the one nearer
        // the head of the list is kept.
        for (MediaObject* object = Objects_First(); object; object = object->next)
            if (object->name && (object->type == ADC_TYPE_CREX || object->type == ADC_TYPE_INVENTORY_ELEMENT))
                objects_.emplace(Key(object->type, object->name), object);
    }

    MediaObject* FindOrCreate(u32 type, const char* name) {
        const auto found = objects_.find(Key(type, name));
        if (found != objects_.end()) return found->second;
        MediaObject* object = Objects_Create(type, name);
        // Indexed at once, so a later record with the same name in the reply updates this object
        // instead of creating a second. A failed creation is not remembered and returns null.
        if (object) objects_.emplace(Key(type, name), object);
        return object;
    }

private:
    // The type goes in front as one character, which keeps a crex "7" apart from an element "7".
    static AdcString Key(u32 type, const char* name) { return AdcString(1, static_cast<char>(type)) + name; }

    // The standard library has no std::hash for strings with a custom allocator, so the key is
    // hashed through a string_view.
    struct Hash {
        size_t operator()(const AdcString& key) const noexcept {
            return std::hash<std::string_view>()(std::string_view(key));
        }
    };
    std::unordered_map<AdcString, MediaObject*, Hash, std::equal_to<AdcString>,
                       AdcAllocator<std::pair<const AdcString, MediaObject*>>>
        objects_;
};

// One record as read, applied only once the signature holds.
struct ZoneRecord {
    u8 tag;
    u32 referenceId;
    AdcString name;
    AdcVector<u32> references;  // elements of a zone, crexes of an element
    // This and the fields below are read for crex records alone; in the others they stay zero or
    // empty.
    u16 mediaType;
    u32 mediaSize;
    u8 md5[16];
    AdcString mediaPath;
    u32 crexId;
    u16 minSize;
    u16 rotationDuration;
    u8 minAngleDegrees;
};

// Truncated stands for a read that failed, Bad for an unknown tag or a digest that is not
// hexadecimal. Bad fails the job at once.
enum class Parse { Complete, Truncated, Bad };

// Up to 32 hexadecimal digits, right-aligned into the 16 digest bytes.
bool ParseMd5(const char* text, u8 (&md5)[16]) {
    const size_t length = std::strlen(text);
    if (length > 32) return false;
    char digits[33];
    std::memset(digits, '0', 32);
    // Short text keeps the zeros in front: "1f" fills the last two digits, so md5[15] becomes 0x1f
    // and the bytes before it 0.
    std::memcpy(digits + 32 - length, text, length);
    for (int i = 0; i < 16; ++i) {
        u8 byte = 0;
        for (int j = 0; j < 2; ++j) {
            const char c = digits[2 * i + j];
            u8 value;
            if (c >= '0' && c <= '9') value = static_cast<u8>(c - '0');
            else if (c >= 'a' && c <= 'f') value = static_cast<u8>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') value = static_cast<u8>(c - 'A' + 10);
            else return false;
            // The first digit of a pair is the high half: '1' and 'f' give 1 * 16 + 15 = 31.
            byte = static_cast<u8>(byte << 4 | value);
        }
        md5[i] = byte;
    }
    return true;
}

bool ReadReferences(BodyReader* reader, AdcVector<u32>& references) {
    u16 count;
    if (!Body_ReadU16(reader, &count)) return false;
    // The count is 16 bits wide, so a reply can ask for no more than 65535 references, or 262140
    // bytes, before its data has been read.
    references.resize(count);
    for (u32& reference : references)
        if (!Body_ReadU32(reader, &reference)) return false;
    return true;
}

// Reads one record into r, or the signature string into signature. The tag decides the layout: a
// signature has just its text, the others begin with a reference id and a name, followed by a list
// of references or the crex fields.
Parse ReadRecord(BodyReader* reader, ZoneRecord& r, AdcString& signature) {
    if (!Body_ReadU8(reader, &r.tag)) return Parse::Truncated;
    if (r.tag == kTagSignature) {
        if (!Body_ReadString(reader)) return Parse::Truncated;
        signature = reader->text;
        return Parse::Complete;
    }
    if (!Body_ReadU32(reader, &r.referenceId) || !Body_ReadString(reader)) return Parse::Truncated;
    // Copied now, because a crex record reads further strings into reader->text.
    r.name = reader->text;
    switch (r.tag) {
    case kTagZone:
    case kTagElement: return ReadReferences(reader, r.references) ? Parse::Complete : Parse::Truncated;
    case kTagCrex:
        if (!Body_ReadU16(reader, &r.mediaType) || !Body_ReadU32(reader, &r.mediaSize) || !Body_ReadString(reader))
            return Parse::Truncated;
        if (!ParseMd5(reader->text, r.md5)) return Parse::Bad;
        if (!Body_ReadString(reader)) return Parse::Truncated;
        r.mediaPath = reader->text;
        if (!Body_ReadU32(reader, &r.crexId) || !Body_ReadU16(reader, &r.minSize) ||
            !Body_ReadU16(reader, &r.rotationDuration) || !Body_ReadU8(reader, &r.minAngleDegrees))
            return Parse::Truncated;
        return Parse::Complete;
    default: return Parse::Bad;
    }
}

void ApplyCrex(ObjectIndex& index, const ZoneRecord& r) {
    char name[16];
    // A crex is known by its reference id in decimal, not by the name in the record, so reference
    // 12 is the object "12".
    std::snprintf(name, sizeof name, "%u", r.referenceId);
    auto* crex = static_cast<CCrex*>(index.FindOrCreate(ADC_TYPE_CREX, name));
    if (!crex) return;
    // Duplicated before anything is changed, so a crex keeps its old path and settings together
    // when memory runs out.
    char* path = Adc_StrDup(r.mediaPath.c_str());
    if (!path) return;
    Adc_Free(crex->mediaPath);
    crex->mediaPath = path;
    crex->referenceId = r.referenceId;
    crex->mediaType = r.mediaType;
    crex->mediaSize = r.mediaSize;
    std::memcpy(crex->expectedMd5, r.md5, sizeof r.md5);
    crex->impressionCrexId = r.crexId;
    crex->minSize = r.minSize;
    // Compared with tick differences in PumpImpressions, so it is in milliseconds, and its 16 bits
    // allow at most 65535.
    crex->rotationDuration = r.rotationDuration;
    // Turns degrees into radians and stores the cosine that StateOf compares with: 60 degrees
    // gives about 0.5. A larger angle gives a smaller limit and so accepts more oblique views.
    crex->minAngleCos = static_cast<f32>(std::cos(r.minAngleDegrees * 0.0174533));
    crex->pendingStatus = ADC_STATUS_OBJECT_READY;
    AdLog_Log(2, "Crex[%d] RefID[%d] MinSize[%d] RotationDuration[%d] MinAngle[%0.3f]", crex->id, r.referenceId,
              r.minSize, r.rotationDuration, static_cast<f64>(crex->minAngleCos));
}

// Sends the zone's name with the session's ids, reads the whole reply into records, checks its
// signature and only then changes any object. The zone is kept by id and looked up again at each
// use.
class CJobDownloadZone : public CCommJob {
public:
    explicit CJobDownloadZone(CZone* zone)
        : CCommJob("CJobDownloadZone", ADC_PRIORITY_SERVER, &client.zoneChannel, ADC_METHOD_POST, "/adsrv/enterZone"),
          zoneId_(zone->id) {}

    bool Matches(const void* key) const override { return key && key == Zone(); }

    // Marks all the objects, not just the zone: without the zone's list none of them can be
    // served.
    void OnFailed() override { Objects_SetAllStatus(ADC_STATUS_OBJECT_NOT_FOUND); }

protected:
    void WriteBody() override {
        CGameSession* session = client.session;
        CZone* zone = Zone();
        if (!session || !zone) {
            // WriteBody returns nothing, so the failure is left in the body itself.
            body.failed = true;
            return;
        }
        Body_String(&body, ADC_PROTOCOL_VERSION);
        Body_U32(&body, session->sessionId);
        Body_U32(&body, session->gamerId);
        Body_String(&body, zone->name);
        Body_U64(&body, session->Time());
        Body_Sign(&body, session->key.text, session->key.length);
    }

    void OnResponse(ByteBuffer* response) override {
        // The strings, vectors and the index allocate while the reply is handled; running out of
        // memory fails the job here instead of leaving the pump as an exception.
        try {
            ReadResponse(response);
        } catch (const std::bad_alloc&) {
            Fail(ADC_JOB_FAILED);
        }
    }

private:
    void ReadResponse(ByteBuffer* response) {
        BodyReader reader;
        Body_StartReading(&reader, Buffer_Data(response), Buffer_Unread(response));
        AdcVector<ZoneRecord> records;
        AdcString signature;
        while (!Body_AtEnd(&reader)) {
            ZoneRecord record{};
            const Parse result = ReadRecord(&reader, record, signature);
            // A record cut short ends the reading without a result: the job
            // waits for its time-out.
            if (result == Parse::Truncated) return;
            if (result == Parse::Bad) return Fail(ADC_JOB_FAILED);
            // The signature was already stored by ReadRecord, so only records to be applied are
            // collected.
            if (record.tag != kTagSignature) records.push_back(std::move(record));
        }
        CGameSession* session = client.session;
        // Looked up once for the whole reply and passed to every Apply, after the parsing and
        // before any object changes.
        CZone* zone = Zone();
        if (!zone) return Fail(ADC_JOB_FAILED);
        if (!session || !Body_CheckSignature(response, signature.c_str(), session->key.text, session->key.length)) {
            AdLog_Log(4, "JobDownloadZone:Response Signature Verification Failed\n");
            return Fail(ADC_JOB_BAD_SIGNATURE);
        }
        // Built from the object list as it stands now and holding plain pointers, so it must not
        // outlive this call.
        ObjectIndex index;
        for (const ZoneRecord& r : records) Apply(index, zone, r);
        AdLog_Log(2, "JobDownloadZone:Response Received\n");
        state = ADC_JOB_SUCCEEDED;
    }

    // The zone may have gone (another zone entered) while the job waited.
    CZone* Zone() const { return static_cast<CZone*>(Objects_FindById(zoneId_, ADC_TYPE_ZONE)); }

    void Apply(ObjectIndex& index, CZone* zone, const ZoneRecord& r) {
        // Loses nothing, since ReadReferences took the number of references from a u16.
        const u16 count = static_cast<u16>(r.references.size());
        if (r.tag == kTagZone) {
            // The record goes to the zone this job was made for; the name in the record is not
            // compared.
            zone->referenceId = r.referenceId;
            zone->SetElementReferences(r.references.data(), count);
            zone->pendingStatus = ADC_STATUS_OBJECT_READY;
            AdLog_Log(2, "Zone %s contains %d inventory elements", zone->name, count);
        } else if (r.tag == kTagElement) {
            auto* element =
                static_cast<CInventoryElement*>(index.FindOrCreate(ADC_TYPE_INVENTORY_ELEMENT, r.name.c_str()));
            if (!element) return;
            element->referenceId = r.referenceId;
            element->SetCrexReferences(r.references.data(), count);
            element->pendingStatus = ADC_STATUS_OBJECT_READY;
            AdLog_Log(2, "Inventory Element[%d] %s contains %d Crex Definitions", element->id, r.name.c_str(), count);
            for (u32 reference : r.references) AdLog_Log(0, "RefID: %d\n", reference);
        } else {
            // Only crex records are left here: ReadRecord refuses unknown tags, and signatures are
            // not collected.
            ApplyCrex(index, r);
        }
    }

    u32 zoneId_;
};

}  // namespace

// The new job is already on the list when it is returned. The dependency is the id of the job
// whose failure should fail this one too, or 0 for none.
CJob* Job_DownloadZone(CZone* zone, u32 dependency) {
    CJob* job = new CJobDownloadZone(zone);
    if (job) job->dependency = dependency;
    return job;
}

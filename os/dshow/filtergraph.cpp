/*
 * Plays a movie on the thread that calls it, without a thread of its own. RenderFile opens the
 * file and decodes the first frame; after that Service does the work, showing the frames that are
 * due, decoding the next, feeding the sound and queuing the completion event. Run, Pause, GetEvent
 * and the sleep hook all call it, so playback advances only while the program does one of these.
 * Movie time comes from the platform clock less a base set by Run. One graph per thread can hold
 * the sleep and keyboard hooks.
 */
#include "os/dshow/filtergraph.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "os/dshow/moviefile.h"
#include "os/dshow/soundrenderer.h"
#include "os/win32/clock.h"
#include "os/win32/hook.h"
#include "os/win32/message.h"
#include "os/win32/path.h"
#include "os/win32/timer.h"
#include "os/win32/window.h"

namespace {

DShowFrameHook g_frameHook = nullptr;
void* g_frameContext = nullptr;

}  // namespace

// The hook is shared by all graphs; null turns it off.
void DShow_SetFrameHook(DShowFrameHook hook, void* context) {
    g_frameHook = hook;
    g_frameContext = context;
}

namespace dshow {

namespace {

enum class State { Stopped, Paused, Running };

struct Event {
    LONG code;
    LONG_PTR param1;
    LONG_PTR param2;
};

class FilterGraph final : public IGraphBuilder, public IMediaControl, public IVideoWindow, public IMediaEventEx {
public:
    // Takes the hooks off before the object goes, or they would reach a dead graph.
    ~FilterGraph() { Stop(); }

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        // IUnknown yields the same pointer whichever interface is asked, so callers can compare
        // identities. The casts matter because each base has its own address inside the object.
        if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IGraphBuilder))
            *object = static_cast<IGraphBuilder*>(this);
        else if (IsEqualGUID(iid, IID_IMediaControl))
            *object = static_cast<IMediaControl*>(this);
        else if (IsEqualGUID(iid, IID_IVideoWindow))
            *object = static_cast<IVideoWindow*>(this);
        else if (IsEqualGUID(iid, IID_IMediaEventEx))
            *object = static_cast<IMediaEventEx*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        // The object deletes itself here, so members must not be touched afterwards.
        if (left == 0) delete this;
        return left;
    }

    // IGraphBuilder.
    HRESULT RenderFile(LPCWSTR file, LPCWSTR) override;

    // IMediaControl.
    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;

    // IVideoWindow.
    HRESULT put_MessageDrain(OAHWND drain) override { return SetVideo(&drain_, reinterpret_cast<HWND>(drain)); }
    HRESULT put_WindowStyle(LONG style) override { return SetVideo(&style_, style); }
    HRESULT put_WindowStyleEx(LONG style) override { return SetVideo(&styleEx_, style); }
    HRESULT put_Left(LONG left) override { return SetVideo(&left_, left); }
    HRESULT put_Top(LONG top) override { return SetVideo(&top_, top); }
    HRESULT put_Width(LONG width) override { return width > 0 ? SetVideo(&width_, width) : E_INVALIDARG; }
    HRESULT put_Height(LONG height) override { return height > 0 ? SetVideo(&height_, height) : E_INVALIDARG; }
    HRESULT SetWindowForeground(LONG) override { return file_ && file_->HasVideo() ? S_OK : E_NOINTERFACE; }

    // IMediaEventEx.
    HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeout) override;
    HRESULT FreeEventParams(LONG, LONG_PTR, LONG_PTR) override { return S_OK; }

private:
    // Only stores the value; ShowFrame picks up a new size at the next frame.
    template <typename T>
    HRESULT SetVideo(T* field, T value) {
        if (!file_ || !file_->HasVideo()) return E_NOINTERFACE;
        *field = value;
        return S_OK;
    }

    // Shows the frames due by the clock and notes the end of the movie.
    void Service();
    void ShowFrame();
    void DecodeNext();
    // Time in the movie now, on the platform clock.
    i64 StreamTime() const;
    void Hook(bool on);

    static void SleepHook(u64 nanoseconds);
    static LRESULT CALLBACK KeyHook(int code, WPARAM wParam, LPARAM lParam);

    // The creator owns the first reference.
    ULONG refs_ = 1;
    std::unique_ptr<MovieFile> file_;
    // Declared after file_, whose raw pointer it is given, so it is destroyed first.
    SoundRenderer sound_;
    bool soundOpen_ = false;
    State state_ = State::Stopped;
    std::deque<Event> events_;
    // Limits EC_COMPLETE to one per graph.
    bool complete_ = false;

    // The video and its window.
    HWND drain_ = nullptr;
    LONG style_ = 0, styleEx_ = 0, left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    std::vector<u32> pixels_;
    u32 framesShown_ = 0;
    bool frameWaiting_ = false;  // decoded, to be shown at frameTime_
    i64 frameTime_ = 0;
    i64 videoEnd_ = 0;  // where the last frame shown ends
    bool firstShown_ = false;

    // Running: the clock time at which the movie's time 0 was (or would
    // have been), and the movie time reached while paused.
    u64 runBase_ = 0;
    i64 position_ = 0;
    HHOOK keyHook_ = nullptr;

    // The graph that runs on this thread, for the hooks.
    static thread_local FilterGraph* t_running;
};

thread_local FilterGraph* FilterGraph::t_running = nullptr;

HRESULT FilterGraph::RenderFile(LPCWSTR file, LPCWSTR) {
    if (!file) return E_POINTER;
    if (file_) return VFW_E_WRONG_STATE;
    std::string name;
    for (const WCHAR* c = file; *c; ++c) {
        // Names are narrowed to one byte per character; a character that doesn't fit counts as a
        // missing file.
        if (*c > 0xFF) return VFW_E_NOT_FOUND;
        name.push_back(static_cast<char>(*c));
    }
    char path[4096];
    if (!Os_ResolvePath(name.c_str(), path, sizeof path)) return VFW_E_NOT_FOUND;
    // Held locally until it opens, so after a failure the graph is still empty and can try another
    // file.
    auto movie = std::make_unique<MovieFile>();
    switch (movie->Open(path)) {
        case OpenResult::Ok: break;
        case OpenResult::NotFound: return VFW_E_NOT_FOUND;
        case OpenResult::NotAMovie: return VFW_E_INVALID_FILE_FORMAT;
        case OpenResult::NothingToPlay: return VFW_E_CANNOT_RENDER;
    }
    file_ = std::move(movie);
    width_ = file_->VideoWidth();
    height_ = file_->VideoHeight();
    // If the sound can't be opened, the movie plays on without it.
    if (file_->HasSound()) soundOpen_ = sound_.Open(file_.get());
    // Gets the first frame ready for Pause or Run.
    if (file_->HasVideo()) DecodeNext();
    return S_OK;
}

// At the end of the video, videoEnd_ keeps the last frame's end: a frame at 4000 ms lasting 40 ms
// leaves 4040 ms.
void FilterGraph::DecodeNext() {
    i64 duration = 0;
    frameWaiting_ = file_->NextVideoFrame(&frameTime_, &duration);
    if (frameWaiting_) videoEnd_ = frameTime_ + duration;
}

void FilterGraph::ShowFrame() {
    const int width = width_, height = height_;
    // Sized for each frame, since the program may change the width or height between two of them.
    pixels_.resize(static_cast<size_t>(width) * height);
    file_->ScaleFrame(pixels_.data(), width, height);
    ++framesShown_;
    if (g_frameHook) g_frameHook(DShowFrame{pixels_.data(), width, height, framesShown_, frameTime_}, g_frameContext);
    if (HWND window = GetForegroundWindow())
        Os_WindowPresent(window, pixels_.data(), width * 4, width, height, OS_PIXELS_XRGB8888);
}

i64 FilterGraph::StreamTime() const {
    if (state_ != State::Running) return position_;
    // With the clock at 5 s and a position of 2 s, Run sets the base to 3 s; one second later this
    // gives 6 - 3 = 3 s.
    return static_cast<i64>(Os_ClockNanoseconds() - runBase_);
}

void FilterGraph::Service() {
    if (!file_ || state_ == State::Stopped) return;
    // Read once, so the loop below has a fixed goal. If three frames are due, all three are shown
    // in turn.
    const i64 now = StreamTime();
    // Paused, only the first frame is shown.
    while (frameWaiting_ && (state_ == State::Running ? frameTime_ <= now : !firstShown_)) {
        ShowFrame();
        firstShown_ = true;
        DecodeNext();
    }
    const bool soundLeft = soundOpen_ && state_ == State::Running && sound_.Feed();
    // The end needs all frames shown, the last one's duration over and no sound left. Without
    // video, videoEnd_ stays 0 and the sound alone decides.
    if (state_ == State::Running && !complete_ && !frameWaiting_ && now >= videoEnd_ && !soundLeft) {
        complete_ = true;
        events_.push_back(Event{EC_COMPLETE, S_OK, 0});
    }
}

// A second graph running on the same thread gets no hooks, and only the graph that holds them can
// take them off.
void FilterGraph::Hook(bool on) {
    if (on && !t_running) {
        t_running = this;
        Os_SetSleepHook(SleepHook);
        // Keys are caught only if the drain was set before the graph started running.
        if (drain_) keyHook_ = SetWindowsHookExA(WH_KEYBOARD_LL, KeyHook, nullptr, 0);
    } else if (!on && t_running == this) {
        t_running = nullptr;
        Os_SetSleepHook(nullptr);
        if (keyHook_) UnhookWindowsHookEx(keyHook_);
        keyHook_ = nullptr;
    }
}

HRESULT FilterGraph::Pause() {
    if (!file_) return VFW_E_WRONG_STATE;
    if (state_ == State::Running) {
        // Must come before the state changes, because StreamTime returns position_ itself once the
        // graph isn't running.
        position_ = StreamTime();
        sound_.Pause();
        Hook(false);
    }
    state_ = State::Paused;
    // Shows the first frame if none has been shown yet.
    Service();
    return S_OK;
}

HRESULT FilterGraph::Run() {
    if (!file_) return VFW_E_WRONG_STATE;
    if (state_ == State::Running) return S_OK;
    // Starting from a stop goes through Pause, which puts up the first frame.
    if (state_ == State::Stopped) Pause();
    // The movie takes up where it was paused.
    runBase_ = Os_ClockNanoseconds() - static_cast<u64>(position_);
    state_ = State::Running;
    Hook(true);
    if (soundOpen_) sound_.Start();
    Service();
    return S_OK;
}

// The position is kept, so a later Run goes on from here instead of from the beginning.
HRESULT FilterGraph::Stop() {
    if (state_ == State::Running) position_ = StreamTime();
    sound_.Pause();
    Hook(false);
    state_ = State::Stopped;
    return S_OK;
}

HRESULT FilterGraph::GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeout) {
    if (!code || !param1 || !param2) return E_POINTER;
    // Comes before the wait, so even a time-out of 0 picks up an end that is already due.
    Service();
    // A wait passes as sleep does, the frames shown meanwhile.
    for (LONG waited = 0; events_.empty() && waited < timeout && state_ == State::Running; waited += 10) {
        // Waits in steps of 10 ms: a time-out of 25 sleeps up to three times. A graph that isn't
        // running doesn't wait, as nothing could complete.
        Sleep(10);
        Service();
    }
    if (events_.empty()) return E_ABORT;
    const Event event = events_.front();
    events_.pop_front();
    *code = event.code;
    *param1 = event.param1;
    *param2 = event.param2;
    return S_OK;
}

void FilterGraph::SleepHook(u64 nanoseconds) {
    FilterGraph* graph = t_running;
    if (!graph) return;
    graph->Service();
    // Under the virtual clock one pass is enough, with no real waiting here.
    if (Os_ClockIsVirtual()) return;
    // Real time: wake for each frame until the time is up.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::nanoseconds(nanoseconds);
    // Stops early when the graph gives up the thread, which a call made from Service may cause.
    // graph is then not used again.
    for (auto now = Clock::now(); now < deadline && t_running == graph; now = Clock::now()) {
        auto wake = deadline;
        if (graph->frameWaiting_) {
            // A late frame gives 0 and wakes at once. One due in 12 ms wakes then, while one due
            // in 80 ms is cut to 50 by the sound limit below.
            const auto due = now + std::chrono::nanoseconds(std::max<i64>(graph->frameTime_ - graph->StreamTime(), 0));
            wake = std::min(wake, due);
        }
        // Sound is fed at least every 50 ms.
        wake = std::min(wake, now + std::chrono::milliseconds(50));
        std::this_thread::sleep_until(wake);
        graph->Service();
    }
}

LRESULT CALLBACK FilterGraph::KeyHook(int code, WPARAM wParam, LPARAM lParam) {
    FilterGraph* graph = t_running;
    // Returning 0 lets the key go on to the program.
    if (code != HC_ACTION || !graph || !graph->drain_) return 0;
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    // Keys pressed with Alt arrive as system messages and are posted as plain ones.
    const UINT message = wParam == WM_SYSKEYDOWN ? WM_KEYDOWN : wParam == WM_SYSKEYUP ? WM_KEYUP : static_cast<UINT>(wParam);
    PostMessageA(graph->drain_, message, key->vkCode, 0);
    // A result other than 0 keeps the key from the program.
    return 1;
}

}  // namespace

// Returns null when memory runs out, which CoCreateInstance reports as E_OUTOFMEMORY.
IGraphBuilder* FilterGraph_Create() { return new (std::nothrow) FilterGraph; }

}  // namespace dshow

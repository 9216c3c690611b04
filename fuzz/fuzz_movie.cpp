// Movie files from arbitrary bytes: the filter graph either refuses them or
// plays them to their end on the virtual clock, within a bounded time,
// without reading out of bounds.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "os/dshow/dshow.h"
#include "os/win32/clock.h"
#include "os/win32/timer.h"

namespace {

const std::string& MoviePath() {
    static const std::string path = "/tmp/orx-fuzz-movie-" + std::to_string(getpid()) + ".mpg";
    return path;
}

bool Start() {
    setenv("ORX_VIDEO", "offscreen", 1);
    setenv("ORX_AUDIO", "null", 1);
    Os_ClockSetFixedStep(1.0 / 60.0);
    return CoInitialize(nullptr) == S_OK;
}

template <typename T>
T* Query(IGraphBuilder* graph, REFIID iid) {
    void* object = nullptr;
    return SUCCEEDED(graph->QueryInterface(iid, &object)) ? static_cast<T*>(object) : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = Start();
    if (!started) return 0;
    FILE* file = std::fopen(MoviePath().c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    void* object = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC, IID_IGraphBuilder, &object))) return 0;
    auto* graph = static_cast<IGraphBuilder*>(object);
    auto* control = Query<IMediaControl>(graph, IID_IMediaControl);
    auto* window = Query<IVideoWindow>(graph, IID_IVideoWindow);
    auto* events = Query<IMediaEventEx>(graph, IID_IMediaEventEx);
    WCHAR wide[256];
    MultiByteToWideChar(CP_ACP, 0, MoviePath().c_str(), -1, wide, 256);
    if (SUCCEEDED(graph->RenderFile(wide, nullptr))) {
        window->put_Width(32);
        window->put_Height(24);
        control->Run();
        // A movie of these bytes ends well within a minute of movie time.
        bool complete = false;
        for (int poll = 0; poll < 600 && !complete; ++poll) {
            LONG code;
            LONG_PTR p1, p2;
            while (events->GetEvent(&code, &p1, &p2, 0) == S_OK) complete = complete || code == EC_COMPLETE;
            if (!complete) Sleep(100);
        }
        if (!complete) __builtin_trap();
        control->Stop();
    }
    events->Release();
    window->Release();
    control->Release();
    graph->Release();
    return 0;
}

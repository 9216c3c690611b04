#pragma once
// The filter graph: one object behind the graph builder, media control,
// video window and media event interfaces.
#include "os/dshow/dshow.h"

namespace dshow {

// A new graph with one reference, as IGraphBuilder.
IGraphBuilder* FilterGraph_Create();

}  // namespace dshow

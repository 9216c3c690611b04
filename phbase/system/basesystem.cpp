/*
 * Brings the library's shared services up and down around one flag. Repeated calls to init or quit
 * do nothing and also return 0.
 */
#include "phbase/system/basesystem.h"

#include "phbase/stream/outputstream.h"
#include "phbase/stream/streamfactory.h"
#include "phbase/system/singletonregistry.h"

namespace {
int g_initialised = 0;
}

namespace BaseSystem {

bool isInitialised() { return g_initialised == 1; }

int init() {
    if (g_initialised) return 0;
    SingletonRegistry::create();
    // This must come before the banner: a report stream made while no factory is registered would
    // keep null buffers, and its text would be lost.
    StreamFactoryList::getInstance()->add(phNew<DefaultStreamFactory>(MEMCLASS_GENERAL));
    g_initialised = 1;
    printBanner();
    return 0;
}

int quit() {
    if (g_initialised != 1) return 0;
    // The list is emptied while it still exists; destroyAll then deletes the list itself.
    StreamFactoryList::getInstance()->destroyFactories();
    SingletonRegistry::destroyAll();
    g_initialised = 0;
    return 0;
}

void printBanner() {
    OutputStream& out = OutputStream::getReportStream()->out();
    out.writeText("-------------------------------------\n");
    out.printf(" Physics Core - Version(%d) Build(%d)\n", VERSION, BUILD);
    out.writeText(" Client version\n");
    out.writeText(" Base system initialized.             \n");
    out.writeText("--------------------------------------\n");
    out.flush();
}

}  // namespace BaseSystem

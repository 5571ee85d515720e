#include "platform/real_parts.h"

namespace platform {

namespace {

class Unavailable_Processes final : public Processes {
public:
    qint32 Start(const QString &) override { return 0; }
    void Wait(qint32) override {}
};

} // namespace

std::unique_ptr<Processes> Make_Real_Processes() { return std::make_unique<Unavailable_Processes>(); }

} // namespace platform

/*
 * Answers every question of a gate with a fixed reply and no wait, through one shared object built
 * on first use.
 */
#include "foundation/XpCommitGate.h"

#include "foundation/XpAbstractFile.h"

namespace
{

class OpenCommitGate final : public IXpCommitGate
{
public:
    XpError AwaitCommit(XpAbstractFile&) override { return XP_S_OK; }
    bool ClaimLeftoverSweep(const std::string&) override { return true; }
    bool DeferFolderFlush(const std::string&) override { return false; }
    // The parameter owns the replaced file, so its object is destroyed with the call although the
    // body is empty.
    void ReleaseReplaced(std::unique_ptr<XpAbstractFile>) override {}
    void NamesTraded() override {}
    Standing AwaitReached(std::chrono::microseconds) override { return Standing::kFinal; }
};

} // namespace

IXpCommitGate& XpOpenCommitGate()
{
    static OpenCommitGate gate;
    return gate;
}

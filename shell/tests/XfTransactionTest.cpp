// What a transaction owns: the object it is held for and the objects taken into it stay
// alive while the transaction does, also once their makers let go, and go with it; a
// transaction kept by the framework's manager lives as long as the manager.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "shell/XfTransaction.h"
#include "shell/XfTransactionManager.h"

namespace
{

// Notes its name when it goes.
class Probe : public XfObject
{
public:
    Probe(std::vector<std::string>* gone, std::string name) : gone_(gone), name_(std::move(name)) {}
    ~Probe() override { gone_->push_back(name_); }

private:
    std::vector<std::string>* gone_;
    std::string name_;
};

using Names = std::vector<std::string>;

TEST(XfTransactionTest, OwnsItsHeldObjectAndItsListUntilItGoes)
{
    Names gone;
    auto manager = std::make_unique<XfTransactionManager>();
    {
        XpSharedPtr<XfTransaction> transaction(
            new XfTransaction(XpSharedPtr<XfObject>(new Probe(&gone, "held"))));
        transaction->Add(XpSharedPtr<XfObject>(new Probe(&gone, "first")));
        transaction->Add(XpSharedPtr<XfObject>(new Probe(&gone, "second")));
        EXPECT_EQ(transaction->GetCount(), 2u);
        ASSERT_TRUE(transaction->GetHeld());
        manager->Add(transaction);
    }
    EXPECT_EQ(manager->GetCount(), 1u);
    EXPECT_EQ(gone, Names{});
    manager.reset();
    std::sort(gone.begin(), gone.end());
    EXPECT_EQ(gone, (Names{"first", "held", "second"}));
}

} // namespace

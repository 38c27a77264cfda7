#include "cartela/CRelationSet.h"

#include <gtest/gtest.h>

namespace
{

using Cartela::Map::MachingRelation::CRelationSet;
using Cartela::Map::MachingRelation::CRelationship;

TEST(RelationSetTest, OneLiveRelationPerTrack)
{
    CRelationSet set;
    EXPECT_EQ(set.GetOrCreate(-1), nullptr);
    EXPECT_EQ(set.Find(7), nullptr);
    CRelationship* relation = set.GetOrCreate(7);
    ASSERT_NE(relation, nullptr);
    EXPECT_EQ(relation->GetTrackId(), 7);
    EXPECT_EQ(set.GetOrCreate(7), relation);
    EXPECT_EQ(set.Find(7), relation);
    EXPECT_NE(set.GetOrCreate(8), relation);
}

// Events queued before the track went may still reach its relation, so a removed relation
// is retired, not freed, and a new track of the same id gets a relation of its own.
TEST(RelationSetTest, ARemovedRelationIsRetiredAndStaysUntilTheSetGoes)
{
    CRelationSet set;
    CRelationship* removed = set.GetOrCreate(7);
    ASSERT_NE(removed, nullptr);
    set.Remove(7);
    set.Remove(7);
    EXPECT_EQ(set.Find(7), nullptr);
    EXPECT_FALSE(removed->LinkMarker(nullptr, -1)) << "retired, and still there to ask";
    EXPECT_EQ(removed->GetTrackId(), 7);
    CRelationship* again = set.GetOrCreate(7);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, removed);
    EXPECT_TRUE(again->LinkMarker(nullptr, -1));
}

} // namespace

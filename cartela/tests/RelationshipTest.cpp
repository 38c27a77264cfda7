/*
 * Exercises the link between one track and its markers, using real markers but recorded selection
 * requests. The fixture connects a relation to a listener that collects link counts and to a
 * manager that collects selection calls. The tests then link, unlink, send selection events by
 * hand and retire the relation, and read the outcome from those two records. No event thread is
 * involved, so results can be checked right after each call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cartela/CMapManager.h"
#include "cartela/CMarker.h"
#include "cartela/CMarkerManager.h"
#include "cartela/CRelationship.h"
#include "cartela/IInternalMarkerManager.h"

namespace
{

using Cartela::Map::MachingRelation::CRelationship;
using Cartela::Map::Marker::CMarker;

// Stores the count carried by each event, which is the number of markers linked after the change:
// linking two markers gives 1 and 2, and unlinking one of them gives 1 again.
struct CountListener : Cartela::Map::MachingRelation::IRelationEvent
{
    void OnMarkerLinked(int32_t count) override { linked.push_back(count); }
    void OnMarkerUnlinked(int32_t count) override { unlinked.push_back(count); }
    std::vector<int32_t> linked;
    std::vector<int32_t> unlinked;
};

// Records selection requests without carrying them out, so no marker changes state and no event
// comes back to the relation.
struct SelectionRecorder : Cartela::Map::Marker::IInternalMarkerManager
{
    void MoveMarker(const void*, int32_t, const GeoPosition*) override {}
    void RevertMarkerPosition(const void*, int32_t, int32_t) override {}
    void PlaceWaitingMarkers() override {}
    void SetMarkerSelection(const void* sender, int32_t id, bool select, bool scroll) override
    {
        calls.push_back({sender, id, select, scroll});
    }
    struct Call
    {
        const void* sender;
        int32_t id;
        bool select;
        bool scroll;
    };
    std::vector<Call> calls;
};

class RelationshipTest : public ::testing::Test
{
protected:
    RelationshipTest() : relation(0x20000, &selections)
    {
        markers.SetMapManager(&page);
        relation.AddListener(&counts);
    }

    // Creates a marker with track id -1 and a fixed position. The cast is unchecked and relies on
    // CMarkerManager handing out CMarker objects.
    CMarker* NewMarker()
    {
        MarkerCreateInfo info;
        Cartela::Map::Marker::IMarker* marker = nullptr;
        const GeoPosition position(8340, 2130);
        markers.CreateMarker(&marker, &info, &position, -1);
        return static_cast<CMarker*>(marker);
    }

    Cartela::Map::MapView::CMapManager page; // never created: its page never loads
    Cartela::Map::Marker::CMarkerManager markers;
    SelectionRecorder selections;
    CountListener counts;
    // Declared last and therefore destroyed first, while the listener, the recorder and the
    // markers it was given still exist.
    CRelationship relation;
};

// Linking the same marker again still returns true but sends no event, and an id of -1 or a null
// marker sends none either. Unlinking twice likewise reports once.
TEST_F(RelationshipTest, LinkingCountsEachMarkerOnceAndIgnoresIdMinusOne)
{
    CMarker* a = NewMarker();
    CMarker* b = NewMarker();
    EXPECT_TRUE(relation.LinkMarker(a, a->Id()));
    EXPECT_TRUE(relation.LinkMarker(a, a->Id()));
    relation.LinkMarker(b, -1);
    relation.LinkMarker(nullptr, 5);
    EXPECT_EQ(counts.linked, std::vector<int32_t>{1});

    relation.LinkMarker(b, b->Id());
    relation.UnlinkMarker(a, a->Id());
    relation.UnlinkMarker(a, a->Id());
    EXPECT_EQ(counts.linked, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(counts.unlinked, std::vector<int32_t>{1});
    std::vector<Cartela::Map::Marker::IMarker*> linked;
    relation.AppendMarkers(linked);
    EXPECT_EQ(linked, std::vector<Cartela::Map::Marker::IMarker*>{b});
}

// The relation has to remember which marker was selected, because the track's own event does not
// name one. Deselecting the track uses that memory up, so the second deselection makes no call.
TEST_F(RelationshipTest, DeselectingTheTrackDeselectsItsSelectedMarkerOnce)
{
    CMarker* a = NewMarker();
    relation.LinkMarker(a, a->Id());
    LogTrackSelectEvent trackDeselected;
    trackDeselected.selected = 0;

    // Nothing selected: nothing to do.
    static_cast<Cartela::Map::LogTrack::ILogTrackEvent&>(relation).OnSelected(nullptr,
                                                                              &trackDeselected);
    EXPECT_TRUE(selections.calls.empty());

    MarkerSelectEvent markerSelected;
    markerSelected.marker = a;
    markerSelected.markerId = a->Id();
    markerSelected.selected = 1;
    // The relation listens to both markers and tracks, and both interfaces name their event
    // OnSelected; the cast picks the one meant.
    static_cast<Cartela::Map::Marker::IMarkerEvent&>(relation).OnSelected(nullptr, &markerSelected);
    LogTrackSelectEvent trackSelected;
    trackSelected.selected = 1;
    static_cast<Cartela::Map::LogTrack::ILogTrackEvent&>(relation).OnSelected(nullptr,
                                                                              &trackSelected);
    // Neither selecting the marker nor selecting the track may send a request; only the
    // deselection below does.
    EXPECT_TRUE(selections.calls.empty());

    static_cast<Cartela::Map::LogTrack::ILogTrackEvent&>(relation).OnSelected(nullptr,
                                                                              &trackDeselected);
    static_cast<Cartela::Map::LogTrack::ILogTrackEvent&>(relation).OnSelected(nullptr,
                                                                              &trackDeselected);
    ASSERT_EQ(selections.calls.size(), 1u);
    // The relation passes itself as sender, so receivers can tell its request from one made by the
    // view.
    EXPECT_EQ(selections.calls[0].sender, &relation);
    EXPECT_EQ(selections.calls[0].id, a->Id());
    EXPECT_FALSE(selections.calls[0].select);
    EXPECT_TRUE(selections.calls[0].scroll);
}

TEST_F(RelationshipTest, ARetiredRelationLetsItsMarkersGoAndTakesNoNewOnes)
{
    CMarker* a = NewMarker();
    relation.LinkMarker(a, a->Id());
    // Sets the marker's pointer back to the relation, which Retire must clear so that the marker
    // does not keep pointing at a retired relation.
    a->SetRelation(&relation);
    relation.Retire();
    EXPECT_EQ(a->GetRelation(), nullptr);
    EXPECT_FALSE(relation.HasMarkers());
    // After Retire a link is refused with false, unlike the repeated link above, which returns
    // true.
    EXPECT_FALSE(relation.LinkMarker(NewMarker(), 0x10009));
    EXPECT_FALSE(relation.HasMarkers());
}

} // namespace

#pragma once
// Where the map pane's map page stands.
enum MapPageState : int
{
    kMapPageInitial = 0,
    kMapPageOffline = 1, // not requested
    kMapPageLoading = 2, // requested
    kMapPageLoaded = 3,
    kMapPageFailed = 4,
};

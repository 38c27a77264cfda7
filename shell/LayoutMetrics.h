#pragma once
// The process-wide table of margins and sizes measured once from the laid-out templates
// of the main window. Every entry is -1 until it has been measured. UI thread only.
class LayoutMetrics
{
public:
    static constexpr int kCount = 44;

    // -1 for an index outside the table, as for an entry not measured yet.
    static int Get(int index);
    static void Set(int index, int value);
    // Back to "nothing measured".
    static void Reset();
};

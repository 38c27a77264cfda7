#pragma once
// A table of path prefixes and the stable tokens that stand for them, so that a path
// stored on one computer can name its volume by serial number and partition instead of
// by where it happens to be mounted: every fixed volume with a serial number maps its
// mount point to "<SSSSSSSSPPPPPPPP>" (serial and partition number in upper-case
// hexadecimal), and the user's documents folder maps to "<MYDOCUMENTS>".
//
// The converter is a volume watch dog that listens to itself, so when its worker runs,
// arriving and departing volumes enter and leave the table. The table is not locked:
// read it only while the worker does not run.

#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/IXpVolumeWatchDogCallback.h"
#include "foundation/XpVolumeWatchDog.h"

class XpFilePathConverter : public XpVolumeWatchDog, public IXpVolumeWatchDogCallback
{
public:
    using Mapping = std::pair<XpString, XpString>; // prefix, token

    // Builds the table from the documents folder and the volumes present now; the worker
    // is not started.
    XpFilePathConverter();
    ~XpFilePathConverter() override;

    // Replaces the token of a prefix that is already listed.
    void AddMapping(const XpString& prefix, const XpString& token);
    // Removes the pairs whose prefix equals the text exactly.
    void RemoveMapping(const XpString& prefix);
    // A fixed volume with a serial number enters the table; other volumes are skipped.
    void AddVolume(const XpString& root);
    void RemoveVolume(const XpString& root);
    void AddVolumes(const std::vector<XpString>& roots);
    void RemoveVolumes(const std::vector<XpString>& roots);

    void OnVolumeArrival(const XpString& root) override;
    void OnVolumeRemoval(const XpString& root) override;

    const std::vector<Mapping>& GetMappings() const { return mappings_; }
    // "<%08X%08X>" of the serial number and the partition number.
    XpString FormatToken(uint32_t serialNumber, uint32_t partitionNumber) const;

private:
    std::vector<Mapping> mappings_;
    XpString tokenFormat_;
};

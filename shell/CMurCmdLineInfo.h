#pragma once
// What the program was started with: pictures to add, a contents list of selected
// pictures ("input", read and then removed), the logger's drive ("drive", "autoimport"),
// a request to remove GPS tags ("RemoveGPS") and the window that started it
// ("parentwindow"). Switches start with '-' or '--' ('/' starts a path here) and their
// names are matched without regard to case. "--" alone ends the switches; after
// "RemoveGPS" every parameter is a file; an unknown switch that names an existing file is
// that file.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/XpString.h"

class CMurCmdLineInfo
{
public:
    CMurCmdLineInfo() = default;
    virtual ~CMurCmdLineInfo() = default;

    // Parses argv[1..] one parameter at a time, in order; bytes that are not UTF-8 are
    // kept (as escapes), so any file name reaches the file list.
    void ParseCommandLine(int argc, const char* const* argv);
    void ParseCommandLine(const std::vector<XpString>& arguments);
    // One parameter; for a switch without its leading dashes.
    virtual void ParseParam(const XpString& param, bool isSwitch, bool isLast);
    // Appends the first path of every selected entry of the input list to the files.
    void ReadSelectedFiles();
    // Removes the contents list named after "input" once its files were handed on; a
    // file that did not read as a contents list is never removed.
    void DeleteInputList();

    std::vector<XpString>& GetFiles() { return files_; }
    const std::vector<XpString>& GetFiles() const { return files_; }
    XpString GetDrive() const { return drive_; }
    // The starting window's handle (an X11 window id here); 0 when none was given.
    uintptr_t GetParentWindow() const { return parentWindow_; }
    const XpString& GetInputListPath() const { return inputListPath_; }

    bool HasInput() const { return input_; }
    bool HasDrive() const { return driveGiven_; }
    bool HasAutoImport() const { return autoImport_; }
    bool HasRemoveGPS() const { return removeGps_; }
    bool HasParentWindow() const { return parentWindowGiven_; }

    // Splits a raw argument into switch name and switch flag: a leading '-' or '--' makes
    // a switch.
    static bool SplitSwitch(const XpString& argument, XpString* name);
    // A window handle written in hexadecimal (as "%p" reads it); 0 when the whole text
    // does not read as one.
    static uintptr_t ParseWindowHandle(const XpString& text);
    // The program's parameters from the system's (argv[1..], raw bytes) and the ones the
    // toolkit kept (which lack its own options and every parameter that is not text):
    // the toolkit's options go, parameters that are not text come back as escapes.
    static std::vector<XpString> ProgramArguments(const std::vector<std::string>& system,
                                                  const std::vector<XpString>& toolkit);
    // argv as main() got it, kept before the toolkit sees it; empty when main() did not
    // keep it (tests).
    static void KeepSystemArguments(int argc, const char* const* argv);
    static const std::vector<std::string>& SystemArguments();
    static bool IsText(const std::string& raw);

private:
    static bool IsKnownSwitch(const XpString& name);
    void OnSwitch(const XpString& name);
    bool TakeInputList(const XpString& param);
    bool TakeDrive(const XpString& param);
    bool TakeParentWindow(const XpString& param);
    void AddFile(const XpString& param);
    void ConsumeInputList();

    bool input_ = false;
    bool driveGiven_ = false;
    bool autoImport_ = false;
    bool removeGps_ = false;
    bool parentWindowGiven_ = false;
    bool inputListRead_ = false;
    std::vector<XpString> files_;
    XpString inputListPath_;
    XpString drive_;
    uintptr_t parentWindow_ = 0;
};

#pragma once
// One picture or movie of the content list in detail: preview, names, capture time, how
// it was matched, and its GPS tags beside the ones to be written. Previous and next walk
// the list (the list and the map follow); the position can be written into the file or a
// copy, or the content removed: both end the dialog with kResultRemove, on which the
// image list removes its selected content. Built in code.
//
// The preview thumbnail may finish loading on a model thread; the dialog takes it up on
// the UI thread.

#include <functional>
#include <memory>

#include <wx/dialog.h>

#include "foundation/XpString.h"
#include "model/IThumbnailMonitor.h"
#include "shell/CWindowRegistration.h"

class GPSListCtrl;
class IContentFile;
class IContentProvider;
class KfThemePixmapButton;
class ThumbnailMonitorSet;
class XpPixmapBase;
class wxButton;
class wxPanel;
class wxStaticText;

class DlgDetail : public wxDialog, public IThumbnailMonitor
{
public:
    enum ControlId : int
    {
        kIdPreview = 1027,
        kIdFileName = 1031,
        kIdFolder = 1032,
        kIdCaptureTime = 1033,
        kIdLogName = 1037,
        kIdRemove = 1039,
        kIdSave = 1040,
        kIdClose = 1041,
        kIdTags = 1042,
        kIdLogStatus = 1079,
        kIdPrevious = 1092,
        kIdNext = 1093,
    };
    static constexpr int kResultRemove = 20;

    // Seams for the questions: the overwrite question (kOverwriteInPlace, kOverwriteCopies
    // or another answer), the writing-not-guaranteed question (true: write) and the save
    // dialog of a copy (the chosen path, empty when cancelled).
    using OverwriteQuestion = std::function<int(bool copyPossible, bool timeChanged)>;
    using GuaranteeQuestion = std::function<bool(const XpString& path)>;
    using CopyChooser = std::function<XpString(const XpString& proposed, const XpString& extension,
                                               const XpString& filter)>;

    explicit DlgDetail(wxWindow* parent);
    ~DlgDetail() override;

    void SetIndex(int index) { index_ = index; }
    void SetContentProvider(IContentProvider* provider) { provider_ = provider; }
    void SetThumbnailMonitorSet(ThumbnailMonitorSet* monitors) { monitors_ = monitors; }
    void SetOverwriteQuestion(OverwriteQuestion question)
    {
        overwriteQuestion_ = std::move(question);
    }
    void SetGuaranteeQuestion(GuaranteeQuestion question)
    {
        guaranteeQuestion_ = std::move(question);
    }
    void SetCopyChooser(CopyChooser chooser) { copyChooser_ = std::move(chooser); }

    // What the dialog's initialisation does; false when no content could be shown.
    bool Start();
    int GetIndex() const { return index_; }

    void OnNextImage();
    void OnPreviousImage();
    void OnSavePosition();
    bool SaveInPlace();
    bool SaveAsCopy();

    // IThumbnailMonitor (model threads)
    void OnThumbnailLoaded(int contentId) override;

    // "VRF", "VR2", "QRW" for the raw formats, "jpg" for the others.
    static XpString DefaultExtension(int formatId);
    // The save filter: the raw formats lose the first description and pattern.
    static XpString CopyFilter(const XpString& filter, int formatId);
    // The strings-file key of a log status, empty for any other status.
    static XpString LogStatusKey(int status);

private:
    void BuildControls();
    static void SetValue(wxStaticText* control, const wxString& text);
    void Refill();
    void LoadPreview();
    void PaintPreview(wxPaintEvent& event);
    void ReportWriteError(int code, const XpString& path);
    bool AskNoGuarantee();
    void Finish(int result);
    void OnCharHook(wxKeyEvent& event);

    IContentProvider* provider_ = nullptr;
    ThumbnailMonitorSet* monitors_ = nullptr;
    IContentFile* content_ = nullptr;
    int index_ = -1;
    bool rowsFilled_ = false;
    // A copy of the content's thumbnail: the picture list drops the content's own once it
    // has its row picture.
    std::unique_ptr<XpPixmapBase> preview_;
    std::unique_ptr<XpPixmapBase> defaultPicture_;
    wxPanel* previewPanel_ = nullptr;
    wxStaticText* fileName_ = nullptr;
    wxStaticText* folder_ = nullptr;
    wxStaticText* captureTime_ = nullptr;
    wxStaticText* logName_ = nullptr;
    wxStaticText* logStatus_ = nullptr;
    wxButton* save_ = nullptr;
    KfThemePixmapButton* previous_ = nullptr;
    KfThemePixmapButton* next_ = nullptr;
    GPSListCtrl* tags_ = nullptr;
    OverwriteQuestion overwriteQuestion_;
    GuaranteeQuestion guaranteeQuestion_;
    CopyChooser copyChooser_;
    CWindowRegistration registration_{this};
};

// Presenters.ini: the coverage-area colours, fill styles and outline widths with their
// colour groups on the settings page, and the globe's presenters made from them.
#include "ufrmMapDownloader.h"

#include "Orb4.h"
#include "OrbPresenters.h"
#include "SHPWrapper.h"
#include "uExceptions.h"
#include "platform.h"
#include "uIniFile.h"

#include <QCheckBox>
#include <QToolButton>
#include <QEvent>
#include <QToolTip>
#include "uColourSwatch.h"
#include "uEventHook.h"
#include <QColorDialog>
#include <QLabel>

namespace {

// Keeps each presenter's brush and pen in step between Presenters.ini, the widgets in ColourGroups
// and the TPolyPresenter objects the globe draws with. Loading goes from the ini through
// ReadPresenterINI into the widgets and then to CreatePresenter. An edit goes the other way: a
// click handler changes the widgets of its group, UpdatePresenters copies them into the
// presenters, and WritePresenterINI saves what the presenters then hold. The widgets are therefore
// the working state, and a handler must finish changing them before it calls UpdatePresenters.
// DCALayerIndex decides whether an edit reaches the presenters of that layer or the global ones.
struct TPresenterDefaults {
    int BrushColor, BrushStyle, PenColor, PenWidth;
};

// Used key by key: a section that holds just PenColor still takes its other three values from
// here. Colours are in BGR order, so 255 is red and 65280 (0x00FF00) is green. IDs without a case,
// such as 20 to 25 and 33, start black with brush style 1.
TPresenterDefaults defaultsOf(int id)
{
    switch (id) {
    case 28: return {255, 0, 255, 1};
    case 29: return {65280, 0, 65280, 1};
    case 30:
    case 32: return {1263225, 0, 1263225, 1};
    default: return {0, 1, 0, 1};
    }
}

QString sectionOf(int id) { return QStringLiteral("presenter%1").arg(id); }

// The outline colour a colour label shows.
uint32_t labelColour(const QLabel *label) { return label->property("OutlineColour").toUInt(); }

// The property is the value labelColour reads back; the style sheet merely shows it. A colour of
// 255 is stored as 255 and shown as #ff0000, so the two must be set together.
void setLabelColour(QLabel *label, uint32_t colour)
{
    label->setProperty("OutlineColour", colour);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(BgrToColour(colour).name()));
}

} // namespace

// Adds to the global presenters whatever DCALayerIndex is, and returns what the store's Add gave.
int TfrmMapDownloader::CreatePresenter(int id, const TOrbBrush &brush, const TOrbPen &pen)
{
    auto *presenter = new TPolyPresenter(Globe, id);
    presenter->PolyBrush().Assign(brush);
    presenter->PolyPen().Assign(pen);
    TOrbPresenterStore &store = Globe->LayerStore()->GlobalPresenters();
    const int result = store.Add(presenter);
    // Ownership is settled by asking the store for this very pointer: if Add did not take it,
    // nobody else will free it, and if it did, deleting it here would leave the store a dangling
    // pointer.
    if (!store.Contains(presenter))
        delete presenter; // the store keeps the presenter it has of that ID
    return result;
}

void TfrmMapDownloader::ReadPresenters()
{
    for (int id : {33, 20, 21, 22, 23, 24, 25, 28, 29, 30, 32})
        ReadPresenterINI(id);
}

void TfrmMapDownloader::ReadPresenterINI(int id)
{
    ReadingPresenters = true;
    // The destructor clears ReadingPresenters on each way out, also when reading throws, so the
    // flag cannot stay set after a failed load.
    struct TDone {
        bool &flag;
        ~TDone() { flag = false; }
    } done{ReadingPresenters};
    const TIniFile ini(presentersFile());
    const TPresenterDefaults d = defaultsOf(id);
    const QString section = sectionOf(id);
    TOrbBrush brush;
    brush.Init(TColor(ini.ReadInteger(section, QStringLiteral("BrushColor"), d.BrushColor)),
               TOrbBrushStyle(ini.ReadInteger(section, QStringLiteral("BrushStyle"), d.BrushStyle)));
    TOrbPen pen;
    // The ini holds no pen style, so the outline is solid whatever the section says, and its width
    // is in pixels.
    pen.Init(TColor(ini.ReadInteger(section, QStringLiteral("PenColor"), d.PenColor)), TPenStyle::psSolid,
             ini.ReadInteger(section, QStringLiteral("PenWidth"), d.PenWidth), TOrbUnitTypes::Pixel);
    // An ID that no group carries passes through this loop untouched and still gets its presenter
    // below.
    for (TColourGroup &g : ColourGroups) {
        if (g.PresenterID != id)
            continue;
        g.BrushStyle = brush.BrushStyle();
        g.Main->SetFill(brush.BrushColor(), brush.BrushStyle());
        for (TColourSwatch *k : g.Keys)
            k->SetFill(brush.BrushColor(), brush.BrushStyle());
        // The style samples keep their own fixed fills, 0 and 7, and take just the colour.
        // Styles[1] gets no fill here, only the outline set further down.
        g.Styles[0]->SetFill(brush.BrushColor(), 0);
        g.Styles[2]->SetFill(brush.BrushColor(), 7);
        setLabelColour(g.Colour, pen.PenColor());
        g.Width->setText(QString::number(pen.PenWidth()));
        for (TColourSwatch *s : {g.Main, g.Styles[0], g.Styles[1], g.Styles[2]})
            s->SetOutline(pen.PenColor(), pen.PenWidth());
        for (TColourSwatch *k : g.Keys)
            k->SetOutline(pen.PenColor(), pen.PenWidth());
    }
    // Presenter 24 also sets how the globe draws a selection. Its pen follows the ini, while the
    // selection brush is a fixed green that no setting changes.
    if (id == 24) {
        GlobeSettings.SelectionPen = BgrToColour(pen.PenColor());
        GlobeSettings.SelectionPenWidth = pen.PenWidth();
        GlobeSettings.SelectionBrush = BgrToColour(32768);
    }
    CreatePresenter(id, brush, pen);
}

// Saves from the presenter, not from the widgets, so changes must have reached the presenter
// first. If the ID is not found or is no TPolyPresenter, its section stays as it was, but the
// globe keys are still written.
void TfrmMapDownloader::WritePresenterINI(int id)
{
    TIniFile ini(presentersFile());
    TOrbPresenter *found = nullptr;
    if (DCALayerIndex >= 0)
        found = Globe->LayerStore()->GetLayer(DCALayerIndex)->Presenters().FindByID(id, true);
    else
        found = Globe->LayerStore()->GlobalPresenters().FindByID(id, false);
    if (auto *poly = dynamic_cast<TPolyPresenter *>(found)) {
        const QString section = sectionOf(id);
        ini.WriteInteger(section, QStringLiteral("BrushColor"), int(poly->PolyBrush().BrushColor()));
        ini.WriteInteger(section, QStringLiteral("BrushStyle"), poly->PolyBrush().BrushStyle());
        ini.WriteInteger(section, QStringLiteral("PenColor"), int(poly->PolyPen().PenColor()));
        ini.WriteInteger(section, QStringLiteral("PenWidth"), poly->PolyPen().PenWidth());
    }
    if (shownOnce)
        takeGlobeView();
    writeGlobeKeys(ini);
}

// Expects a ColourGroups entry for each of the five IDs in the loop. The groups are handled and
// saved one after another, so a width that is no number throws with the earlier groups already
// stored and the redraw not reached; the click handlers call this inside recovering.
void TfrmMapDownloader::UpdatePresenters()
{
    Globe->SetSurfaceTextureName(ShowSurface->isChecked() ? HostPath(ProgramFolder + QStringLiteral("ShapeFiles\\world.bmp"))
                                                          : QString());
    for (int id : {21, 24, 20, 23, 22}) {
        TColourGroup *group = nullptr;
        for (TColourGroup &g : ColourGroups)
            if (g.PresenterID == id)
                group = &g;
        bool ok = false;
        const int width = group->Width->text().toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(group->Width->text()));
        const uint32_t outline = labelColour(group->Colour);
        for (TColourSwatch *s : {group->Main, group->Styles[0], group->Styles[1], group->Styles[2]})
            s->SetOutline(outline, width);
        for (TColourSwatch *k : group->Keys)
            k->SetOutline(outline, width);
        // the CD's areas whose files hold nothing yet have no group: the legend shows them as
        // areas of the current CD, so they follow that group
        for (int drawn : {id, id == 24 ? 33 : 0}) {
            // 0 fills the second place for IDs without a companion: 21 gives {21, 0} and draws
            // once, 24 gives {24, 33} and updates both.
            if (drawn == 0)
                continue;
            // The same lookup as in WritePresenterINI, so the call below saves the very presenter
            // changed here.
            TOrbPresenter *found = DCALayerIndex >= 0
                ? Globe->LayerStore()->GetLayer(DCALayerIndex)->Presenters().FindByID(drawn, true)
                : Globe->LayerStore()->GlobalPresenters().FindByID(drawn, false);
            if (auto *poly = dynamic_cast<TPolyPresenter *>(found)) {
                poly->PolyPen().SetPenColor(outline);
                poly->PolyPen().SetPenWidth(width);
                poly->PolyBrush().SetBrushColor(group->Main->FillColour);
                poly->PolyBrush().SetBrushStyle(TOrbBrushStyle(group->Main->FillStyle));
            }
            WritePresenterINI(drawn);
        }
        if (id == 24) {
            GlobeSettings.SelectionPen = BgrToColour(outline);
            GlobeSettings.SelectionPenWidth = width;
            GlobeSettings.SelectionBrush = BgrToColour(32768);
        }
    }
    Globe->Redraw();
}

// Keeps the width between 1 and 10: up from 10 stays 10, down from 1 stays 1. An empty label
// counts as 1, so up gives 2. Other text that is no number reads as 0 and ends as 1 either way.
void TfrmMapDownloader::UpDownClick(int group, bool up)
{
    recovering([&] {
        QLabel *width = ColourGroups[size_t(group)].Width;
        if (width->text().isEmpty())
            width->setText(QStringLiteral("1"));
        const int w = width->text().toInt();
        width->setText(QString::number(up ? std::min(w + 1, 10) : std::max(w - 1, 1)));
        UpdatePresenters();
    });
}

// style is the position of the swatch, 0 to 2, and maps to brush style 0, 1 or 7. The colour comes
// from Styles[0], which the load and MainSwatchClick keep equal to the group's fill colour.
void TfrmMapDownloader::StyleSwatchClick(int group, int style)
{
    recovering([&] {
        TColourGroup &g = ColourGroups[size_t(group)];
        static const int styles[] = {0, 1, 7};
        const uint32_t colour = g.Styles[0]->FillColour;
        g.BrushStyle = styles[style];
        g.Main->SetFill(colour, g.BrushStyle);
        for (TColourSwatch *k : g.Keys)
            k->SetFill(colour, g.BrushStyle);
        UpdatePresenters();
    });
}

void TfrmMapDownloader::MainSwatchClick(int group)
{
    recovering([&] {
        TColourGroup &g = ColourGroups[size_t(group)];
        const QColor chosen = QColorDialog::getColor(BgrToColour(g.Main->FillColour), this);
        // A cancelled dialog returns an invalid colour; leaving here keeps the widgets, the
        // presenters and the ini as they were.
        if (!chosen.isValid())
            return;
        const uint32_t c = ColourToBgr(chosen);
        g.Main->SetFill(c, g.Main->FillStyle);
        for (TColourSwatch *k : g.Keys)
            k->SetFill(c, k->FillStyle);
        g.Styles[0]->SetFill(c, 0);
        g.Styles[2]->SetFill(c, 7);
        UpdatePresenters();
    });
}

void TfrmMapDownloader::ColourLabelClick(int group)
{
    recovering([&] {
        TColourGroup &g = ColourGroups[size_t(group)];
        const QColor chosen = QColorDialog::getColor(BgrToColour(labelColour(g.Colour)), this);
        if (!chosen.isValid())
            return;
        // Only the label is set here: UpdatePresenters reads the outline from it and passes it on
        // to the swatches and the presenter.
        setLabelColour(g.Colour, ColourToBgr(chosen));
        UpdatePresenters();
    });
}

void TfrmMapDownloader::connectColourCommands()
{
    connect(btnColors, &QToolButton::clicked, this, [this] { btnColorsClick(); });
    connect(mSelectColors, &QAction::triggered, this, [this] { btnColorsClick(); });
    // the legend below the globe: its panel and its key swatches
    Panel10->installEventFilter(new TEventHook(Panel10, [this](QEvent *event) {
        if (event->type() == QEvent::MouseButtonRelease) MDOD2MouseUp();
    }));
    // Connects the swatches that exist at this moment, so the legend must be built before this
    // runs.
    for (TColourSwatch *key : Panel10->findChildren<TColourSwatch *>())
        connect(key, &TColourSwatch::Clicked, this, [this] { MDOD2MouseUp(); });
}

void TfrmMapDownloader::btnColorsClick()
{
    setToolTip(QString());
    QToolTip::hideText();
    revealSidePanel();
    ShowSettingsColorsTab();
}

void TfrmMapDownloader::MDOD2MouseUp() { btnColorsClick(); }

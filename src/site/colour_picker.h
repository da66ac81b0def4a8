#pragma once

#include <QColor>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class CColourPopup;

// A drop-down colour button: it shows the current colour and, when clicked, opens a palette of
// named colours with an "automatic" choice and a "more colours" choice that opens the full colour
// dialog. The value is 0x00BBGGRR (red in the lowest byte); kAutomatic means automatic, drawn
// in the default colour. The parent learns of everything through Notification.
class CColourPicker : public QPushButton {
    Q_OBJECT

  public:
    static constexpr std::uint32_t kAutomatic = 0xFF000000u;

    // Notification codes, in the order a palette session sends them: kDropDown when it opens,
    // kChanged whenever the value changes, then kCloseUp and kChosen or kNotChosen.
    static constexpr int kChanged = 0x8000;
    static constexpr int kDropDown = 0x8001;
    static constexpr int kCloseUp = 0x8002;
    static constexpr int kChosen = 0x8003;
    static constexpr int kNotChosen = 0x8004;

    // Runs the full colour dialog from the given colour; nothing when it is cancelled.
    using ColourDialog = std::function<std::optional<QColor>(QWidget* parent, const QColor& start)>;

    explicit CColourPicker(QWidget* parent = nullptr);
    ~CColourPicker() override;

    std::uint32_t Colour() const { return colour_; }
    // Sets the value without notifying.
    void SetColour(std::uint32_t colour);
    // Drawn on the button while the value is automatic; the workspace colour at first.
    const QColor& DefaultColour() const { return default_colour_; }
    void SetDefaultColour(const QColor& colour);
    // An empty caption hides its box.
    const QString& AutomaticCaption() const { return automatic_caption_; }
    void SetAutomaticCaption(const QString& caption) { automatic_caption_ = caption; }
    const QString& MoreCaption() const { return more_caption_; }
    void SetMoreCaption(const QString& caption) { more_caption_ = caption; }
    // When on, highlighting a colour in the palette makes it the value at once.
    bool LiveTracking() const { return live_tracking_; }
    void SetLiveTracking(bool on) { live_tracking_ = on; }
    // Replaces the full colour dialog (the standard one runs otherwise).
    void SetColourDialog(ColourDialog dialog);

    // The open palette, or null.
    CColourPopup* Popup() const { return popup_; }
    // Opens the palette below the button (what a click does).
    void OpenPalette();

    static QColor ToQColor(std::uint32_t colour);
    static std::uint32_t FromQColor(const QColor& colour);

  signals:
    // code is one of the codes above; valid is false when the colour is not a choice (a palette
    // that closed without one).
    void Notification(int code, quint32 colour, bool valid);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void OnHighlight(int item);
    void OnClosed(int item);
    std::optional<std::uint32_t> ChoiceFor(int item);
    void ChangeValue(std::uint32_t colour);

    std::uint32_t colour_ = kAutomatic;
    std::uint32_t remembered_ = kAutomatic;
    QColor default_colour_;
    QString automatic_caption_;
    QString more_caption_;
    bool live_tracking_ = false;
    ColourDialog colour_dialog_;
    QPointer<CColourPopup> popup_;
};

#pragma once
// The list of players the main menu opens: up to ten names to pick from, confirm, add to or
// delete from after a yes/no question. It draws its scene and the names itself and talks to
// the profile manager directly; its owner hears the outcome through three callbacks.

#include "framework/widgets/ButtonEx.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class ClipBase;
class Image;
class ProfileManager;
class Scene;

class ChooseProfileWidget : public Widget, public ButtonListener {
public:
    static constexpr const char* kSceneFile = "properties/ProfilesWidget.xml";
    static constexpr int kRowCount = 10;
    static constexpr int kButtonId = 15005;
    static constexpr int kBlockerId = 45345402;
    // The names' rows: the first row's top, the distance between rows, the list's bottom.
    static constexpr float kFirstRowTop = 165.0f;
    static constexpr float kRowStep = 45.0f;
    static constexpr float kListBottom = 615.0f;

    ChooseProfileWidget();
    ~ChooseProfileWidget() override;

    // Loads the scene and makes the rows, the buttons and the question blocker.
    void OnAddedToManager(WidgetManager* manager) override;
    void OnRemovedFromManager(WidgetManager* manager) override;
    // The scene, then the names in their colours.
    void Draw(Graphics& g) override;
    // Showing refreshes the names; hiding may run the closed callback. Either way the delete
    // question closes and the buttons take clicks only while shown.
    virtual void Show(bool show, bool runClosedCallback);

    // The buttons work through their own callbacks.
    void ButtonDepress(int /*id*/, int /*button*/) override {}

    void SetNewPlayerCallback(boost::function<void()> callback) { mOnNewPlayer = std::move(callback); }
    void SetPlayerChosenCallback(boost::function<void()> callback) { mOnPlayerChosen = std::move(callback); }
    void SetClosedCallback(boost::function<void()> callback) { mOnClosed = std::move(callback); }

    // The names again from the profile manager, in its order.
    void RefreshNames();
    void HoverRow(int row, bool entering);
    // A negative row is no selection (and plays nothing); a row past the names selects
    // nothing that shows.
    void SelectRow(int row);
    // Yes to the delete question, else the selected player (clamped to the list) becomes
    // the current one and the chooser closes.
    void OnOk();
    // No to the delete question, else the chooser closes once there is a current player.
    void OnExit();
    void OnNew();
    void OnDelete();
    void ShowDeleteQuestion(bool ask);
    void ConfirmDelete();

    const std::vector<std::wstring>& GetNames() const { return mNames; }
    int GetSelectedRow() const { return mSelectedRow; }
    int GetHoveredRow() const { return mHoveredRow; }
    bool IsDeleteQuestionOpen() const { return mDeleteQuestion; }
    const boost::shared_ptr<Scene>& GetScene() const { return mScene; }
    // Null when the scene lacks the button's clip.
    ButtonEx* GetRowButton(int row) const;
    ButtonEx* GetNewButton() const { return mNewButton.get(); }
    ButtonEx* GetDeleteButton() const { return mDeleteButton.get(); }
    ButtonEx* GetOkButton() const { return mOkButton.get(); }
    ButtonEx* GetExitButton() const { return mExitButton.get(); }

private:
    // A button of the chooser over the scene's clip, drawn by it; null without the clip.
    boost::shared_ptr<ButtonEx> MakeButton(const std::string& clipPath, const char* normal, const char* over,
                                           const char* pressed, ButtonEx::Callback onClick);
    void PlaySound(const char* id);
    // The buttons that take clicks while the chooser is shown.
    std::vector<ButtonEx*> BrowsingButtons() const;

    std::shared_ptr<ProfileManager> mProfiles;
    boost::shared_ptr<Scene> mScene;
    std::array<boost::shared_ptr<ButtonEx>, kRowCount> mRowButtons;
    std::array<boost::shared_ptr<ClipBase>, kRowCount> mRowClips;
    boost::shared_ptr<ButtonEx> mDeleteButton;
    boost::shared_ptr<ButtonEx> mNewButton;
    boost::shared_ptr<ButtonEx> mOkButton;
    boost::shared_ptr<ButtonEx> mExitButton;
    boost::shared_ptr<ButtonEx> mQuestionBlocker;
    Image* mListImage = nullptr;  // not owned
    int mHoveredRow = -1;
    int mSelectedRow = -1;
    bool mDeleteQuestion = false;
    bool mBuilt = false;
    boost::function<void()> mOnNewPlayer;
    boost::function<void()> mOnPlayerChosen;
    boost::function<void()> mOnClosed;
    std::vector<std::wstring> mNames;
};

} // namespace Brio

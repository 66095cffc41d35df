// FileOpenItemDialog: what the Open/Import dialog decides for the files it hands on.
// promptBeforeChangingModelState: whether a chosen save or results file is first offered to
// be only added to the project (true), or restored or imported at once (false). The answer
// is the setting "PromptBeforeChangingModelState" of the group "FileOpenItemDialog", true
// when it is not set.
#pragma once

namespace kelvor {

class FileOpenItemDialog {
public:
    static bool promptBeforeChangingModelState();
    static void setPromptBeforeChangingModelState(bool prompt);
};

} // namespace kelvor

// Ident: the engine's identity: its code name, prompt and third identity string (set at
// start-up: "zorv3d", "zorv3d>", "zorv3d" in the 3D build), the code version (900), the update
// version (184), the build's settings key, branch and code type.
#pragma once

#include "kernel/interface/iident.h"

#include <QtCore/QString>

#include <cstdint>

namespace kelvorxd {

class Ident : public kelvor::IIdent {
public:
    // Becomes instance() while it lives.
    Ident();
    virtual ~Ident();
    Ident(const Ident&) = delete;
    Ident& operator=(const Ident&) = delete;

    static Ident* global_;
    static Ident* instance() { return global_; }

    void initVersion(uint32_t codeVersion) { codeVersion_ = codeVersion; }
    void setUpdateVersion(uint32_t update) { updateVersion_ = update; }
    uint32_t getUpdateVersion() const { return updateVersion_; }
    // The further number start-up sets (1).
    void setRelease(uint32_t release) { release_ = release; }
    uint32_t getRelease() const { return release_; }
    void setName(const QString& name) { name_ = name; }
    void setPrompt(const QString& prompt) { prompt_ = prompt; }
    void setThirdName(const QString& text) { third_ = text; }
    void setBranch(const QString& branch) { branch_ = branch; }
    void setCodeType(CodeType type) { codeType_ = type; }

    QString getName() const { return name_; }
    QString getPrompt() const { return prompt_; }
    QString getThirdName() const { return third_; }

    // The name followed by ".sav".
    QString getDefaultFileName() const override;
    // major.minor.update from the code version (900 gives "9.00") and the update version.
    QString getVersionString() const override;
    // "axkh7b379" in the 3D build, "zorv2d900" in the 2D build.
    QString getRegistryString() const override;
    QString getBranch() const override { return branch_; }
    CodeType getCodeType() const override { return codeType_; }
    uint32_t getCodeVersion() const override { return codeVersion_; }

private:
    QString name_;
    QString prompt_;
    QString third_;
    QString branch_;
    uint32_t codeVersion_ = 900;
    uint32_t updateVersion_ = 184;
    uint32_t release_ = 0;
    CodeType codeType_ = Release;
};

} // namespace kelvorxd

// Signing into the cloud account through its passport, captcha included.
#pragma once

#include "web/http.h"

namespace vexo {

class MainWindow;

// Worker body started by a click of 登录百度BN.
void LoginJob();
// Fetches a new captcha code string and shows its picture in 画板2; on the
// login job's worker after code "257", on a worker of its own after a click
// of 画板2. Of overlapping fetches the one begun last is shown.
void FetchLoginCaptcha();

// The transport of the passport requests: the platform's when none is set.
// Tests set one that trusts the sandbox's authority, before any job runs.
void SetPassportTransport(TransportFactory factory);

// Binds 登录百度BN, 注册百度BN and 画板2 (before the form is loaded).
// Entering the login page fills the remembered account (PrefillAccount).
void BindLoginHandlers(MainWindow& form);

}  // namespace vexo

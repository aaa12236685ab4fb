#!/bin/sh
# Chinese texts in the Wine prefix: the Windows font names that the client's
# controls ask for are mapped to the CJK fonts from Debian
# (fonts-wqy-microhei, fonts-noto-cjk).
export WINEPREFIX="${VEXO_WINEPREFIX:?}"
export WINEDEBUG=-all
key='HKCU\Software\Wine\Fonts\Replacements'
for name in "SimSun" "NSimSun" "Microsoft YaHei" "MS Shell Dlg" "MS Shell Dlg 2" "Tahoma" "宋体" "微软雅黑"; do
  wine reg add "$key" /v "$name" /t REG_SZ /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1 || true
done

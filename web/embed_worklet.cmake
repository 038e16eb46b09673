# Writes the AudioWorklet's source (IN) as a JavaScript string for the page (OUT):
# Page.workletSource = `...`; with the template literal's own characters escaped.
# Usage: cmake -DIN=page/worklet.js -DOUT=worklet_source.js -P embed_worklet.cmake
file(READ "${IN}" text)
string(REPLACE [[\]] [[\\]] text "${text}")
string(REPLACE [[`]] [[\`]] text "${text}")
string(REPLACE [[${]] [[\${]] text "${text}")
file(WRITE "${OUT}.tmp" "// Made by the build from page/worklet.js.\nPage.workletSource = `${text}`;\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")

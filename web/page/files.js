// Files of the device: a program file opened through the File System Access
// API where the browser has it (the handle lets a save write the file back),
// else through a file input; downloads, one file or all programs in one zip
// archive (zip.js), for handing them in.

// Asks for a program file: {name, bytes, handle} (handle null without the
// File System Access API), or null when the user chose none. `input` is the
// page's file input, used where the API is missing.
export async function pickDeviceFile(input) {
  if (typeof window.showOpenFilePicker === "function") {
    let handle;
    try {
      [handle] = await window.showOpenFilePicker({ types: [{ description: "プログラム", accept: { "text/plain": [".txt"] } }] });
    } catch (e) {
      if (e.name === "AbortError") return null;
      throw e;
    }
    const file = await handle.getFile();
    return { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()), handle };
  }
  const file = await new Promise((resolve) => {
    input.value = "";
    input.onchange = () => resolve(input.files[0] ?? null);
    input.oncancel = () => resolve(null);
    input.click();
  });
  return file ? { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()), handle: null } : null;
}

// Writes `bytes` over the file of `handle`: the browser writes a copy and
// puts it in place when it is closed, so a failure leaves the file as it
// was. The reason of a failure, or null.
export async function writeDeviceFile(handle, bytes) {
  try {
    const mode = { mode: "readwrite" };
    if ((await handle.queryPermission?.(mode)) !== "granted" && (await handle.requestPermission?.(mode)) !== "granted")
      return "ファイルへの書き込みが許可されませんでした。";
    const writable = await handle.createWritable();
    try {
      await writable.write(bytes);
      await writable.close();
    } catch (e) {
      await writable.abort?.().catch(() => {});
      throw e;
    }
    return null;
  } catch (e) {
    return e.message || String(e);
  }
}

// The file name a program is downloaded as: its name, ".txt" added when it
// has another ending.
export function textFileName(name) { return /\.txt$/i.test(name) ? name : `${name}.txt`; }

export function download(name, bytes, type = "text/plain") {
  const a = document.createElement("a");
  a.href = URL.createObjectURL(new Blob([bytes], { type }));
  a.download = name;
  a.click();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
}

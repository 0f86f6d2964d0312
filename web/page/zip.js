// The zip archive of all programs (fflate), a part of its own that the page
// loads when a zip is first made.
import { zipSync } from "fflate";
import { textFileName } from "./files.js";

// One zip archive of `programs` ({name, bytes}), each a .txt file of its
// bytes as they are; two names that would give one file are told apart by
// a number.
export function zipPrograms(programs) {
  const files = {};
  for (const { name, bytes } of programs) {
    let file = textFileName(name);
    for (let n = 2; file in files; ++n) file = textFileName(name).replace(/\.txt$/i, ` (${n}).txt`);
    files[file] = [bytes, { level: 6 }];
  }
  return zipSync(files);
}

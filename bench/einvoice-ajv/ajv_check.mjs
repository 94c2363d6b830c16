// The yardstick: what a developer would write without kestrelle-einvoice.
// Reads JSON Lines (a file, or standard input), parses each line with
// JSON.parse and validates it with ajv against the JSON Schema of the same
// field rules (written by `einvoice_generate --schema`), then prints the
// documents, the invalid ones and the documents per second.
import fs from "node:fs";
import Ajv from "ajv";

const [schemaPath, inputPath] = process.argv.slice(2);
const ajv = new Ajv({ allErrors: true, strict: false });
const validate = ajv.compile(JSON.parse(fs.readFileSync(schemaPath, "utf8")));

const started = process.hrtime.bigint();
let documents = 0, invalid = 0, rest = "";
const fd = inputPath && inputPath !== "-" ? fs.openSync(inputPath, "r") : 0;
const chunk = Buffer.alloc(1 << 20);
for (;;) {
  let got;
  try {
    got = fs.readSync(fd, chunk, 0, chunk.length, null);
  } catch (error) {
    if (error.code === "EAGAIN") continue;
    throw error;
  }
  const text = rest + (got > 0 ? chunk.toString("utf8", 0, got) : "");
  const lines = text.split("\n");
  rest = got > 0 ? lines.pop() : "";
  for (const line of lines) {
    if (line.trim() === "") continue;
    ++documents;
    let document;
    try {
      document = JSON.parse(line);
    } catch {
      ++invalid;
      continue;
    }
    if (!validate(document)) ++invalid;
  }
  if (got === 0) break;
}
const seconds = Number(process.hrtime.bigint() - started) / 1e9;
console.log(JSON.stringify({ documents, invalid, seconds, per_second: documents / seconds }));

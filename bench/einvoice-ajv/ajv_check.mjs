// The yardstick: what a developer would run without kestrelle-einvoice.
// Reads JSON Lines (a file, or standard input) whole, compiles the schema
// (schema.mjs, the published schema 1.1's rules and patterns, unless a JSON
// Schema file is given), then times only JSON.parse and ajv's validation of
// each line, and prints the documents, the invalid ones and the documents
// per second of wall and of processor time (Node's own threads included).
//
// Usage: node ajv_check.mjs INPUT [SCHEMA.json]
import fs from "node:fs";
import Ajv from "ajv";
import { schema as ownSchema } from "./schema.mjs";

const [inputPath, schemaPath] = process.argv.slice(2);
const text = fs.readFileSync(inputPath && inputPath !== "-" ? inputPath : 0, "utf8");
const lines = text.split("\n").filter((line) => line.trim() !== "");
const schema = schemaPath ? JSON.parse(fs.readFileSync(schemaPath, "utf8")) : ownSchema;
// The published patterns need the non-Unicode regular expressions ("\"" is
// not a valid escape in Unicode mode), and ajv's strict mode refuses a schema
// it cannot fully type.
const ajv = new Ajv({ allErrors: true, strict: false, unicodeRegExp: false });
const validate = ajv.compile(schema);

let invalid = 0;
let firstError = null;
const started = process.hrtime.bigint();
const startedProcessor = process.cpuUsage();
for (const line of lines) {
  let document;
  try {
    document = JSON.parse(line);
  } catch {
    ++invalid;
    continue;
  }
  if (!validate(document)) {
    ++invalid;
    firstError ??= validate.errors[0];
  }
}
const seconds = Number(process.hrtime.bigint() - started) / 1e9;
const used = process.cpuUsage(startedProcessor);
const processorSeconds = (used.user + used.system) / 1e6;
const documents = lines.length;
console.log(
  JSON.stringify({
    documents,
    invalid,
    seconds,
    per_second: documents / seconds,
    per_processor_second: documents / processorSeconds,
    first_error: firstError,
  }),
);

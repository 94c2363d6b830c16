// The MCP Inspector's command line (`mcp-inspector --cli`) with kestrelle-invoice-mcp:
// it lists the tools in its strict mode, which reports every portability
// problem of a tool's schemas and fails on any, and calls every tool of the
// committed list once, each call a session of its own, as a host's user
// trying the server would. Nothing may be written to standard error.
//
// usage: node inspector_test.mjs SERVER

import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { describe, it } from "node:test";

const [serverPath] = process.argv.slice(2);
if (!serverPath) {
  console.error("usage: node inspector_test.mjs SERVER");
  process.exit(2);
}

const inspector = new URL("node_modules/.bin/mcp-inspector", import.meta.url).pathname;
const committed = JSON.parse(readFileSync(new URL("../mcp_tools_list.json", import.meta.url), "utf8")).tools;
const json = (path) => JSON.parse(readFileSync(new URL(path, import.meta.url), "utf8"));

// The Inspector reads each --tool-arg value as JSON where it can, so text
// goes quoted.
const text = (value) => JSON.stringify(value);
const document = json("../einvoice/interstate.json");
const facts = json("../einvoice/facts/laptops.json");

// Each tool's arguments, by name; a tool of the committed list without a row
// fails the test, so a new tool is tried here too.
const calls = {
  status: {},
  compile_invoice: { invoice_no: text("INV-7"), amount: "295000" },
  generate_einvoice: { invoice_no: text("INV-2026-0001"), buyer_gstin: text("29CCCCC2222C1Z3"), total: "295000" },
  hsn_lookup: { query: text("8471") },
  route_pos: { buyer_state: text("07"), taxable_value: "2.5", gst_rate: "18" },
  calculate_tds: { purchase_value: "1000000", prior_purchases: "4500000" },
  check_einvoice: { document: JSON.stringify(document), today: text("2026-12-15") },
  prepare_einvoice: { document: JSON.stringify(document), today: text("2026-12-15") },
  draft_einvoice: { facts: JSON.stringify(facts), today: text("2026-12-15") },
  render_tax_invoice: { document: JSON.stringify(document), today: text("2026-12-15") },
  check_gstin: { gstin: text("27AAPFU0939F1ZV") },
};

function run(args) {
  const result = spawnSync(inspector, ["--cli", serverPath, ...args], { encoding: "utf8", maxBuffer: 64 << 20 });
  assert.equal(result.error, undefined, String(result.error));
  return result;
}

describe("kestrelle-invoice-mcp under the MCP Inspector's command line", () => {
  it("lists every tool with no portability problem in strict mode", () => {
    const result = run(["--strict", "--method", "tools/list"]);
    assert.equal(result.stderr, "", result.stderr);
    assert.equal(result.status, 0);
    const listed = JSON.parse(result.stdout).tools.map((tool) => tool.name);
    assert.deepEqual(listed, committed.map((tool) => tool.name));
  });

  for (const { name } of committed) {
    it(`calls ${name} with no warning`, () => {
      assert.ok(name in calls, `${name} has no arguments in this test`);
      const args = Object.entries(calls[name]).flatMap(([key, value]) => ["--tool-arg", `${key}=${value}`]);
      const result = run(["--method", "tools/call", "--tool-name", name, ...args]);
      assert.equal(result.stderr, "", result.stderr);
      assert.equal(result.status, 0, result.stdout);
      const answer = JSON.parse(result.stdout);
      assert.equal(answer.isError ?? false, false, result.stdout);
      assert.equal(answer.content[0].type, "text");
    });
  }
});

// Keeps the version the test ran with in its output, for a failure report.
console.log(`# ${execFileSync(inspector, ["--version"], { encoding: "utf8" }).trim()}`);

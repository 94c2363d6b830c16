// The schemas kestrelle-invoice-mcp lists, read by a JSON Schema 2020-12
// validator (ajv's 2020 dialect, strict), the dialect MCP hosts assume: every
// input and output schema compiles, every structuredContent of a session
// matches its tool's output schema, and the document's input schema agrees
// with the checker: it takes every valid document of the fixtures and
// refuses each document made from one by breaking a fact of the schema,
// which the checker finds an error in too.
//
// usage: node schema_test.mjs SERVER EINVOICE_CLI

import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { after, before, describe, it } from "node:test";

import Ajv2020 from "ajv/dist/2020.js";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

const [serverPath, einvoicePath] = process.argv.slice(2);
if (!einvoicePath) {
  console.error("usage: node schema_test.mjs SERVER EINVOICE_CLI");
  process.exit(2);
}

// Strict: an unknown keyword, a draft-07 $schema or an ambiguous type is
// an error, as the strictest hosts read them. The portal's patterns hold
// look-aheads, which Unicode-mode regular expressions take.
const newAjv = () => new Ajv2020({ strict: true, allErrors: true, unicodeRegExp: true });

const fixtures = new URL("../einvoice/", import.meta.url);
const fixtureDocuments = () => {
  const documents = [];
  for (const folder of ["", "registered/"]) {
    const url = new URL(folder, fixtures);
    for (const name of readdirSync(url).filter((n) => n.endsWith(".json")).sort()) {
      const text = readFileSync(new URL(name, url), "utf8");
      documents.push({ name: folder + name, text, document: JSON.parse(text) });
    }
  }
  return documents;
};

// The document as the schema spells it: the checker reads a member name
// that matches only without regard to case, and takes a null as an absent
// member, each with a warning, as the portal does; the schema names each
// member as the portal's schema writes it and gives no member as null.
const asSpelled = (value, schema, defs) => {
  if (schema?.$ref) schema = defs[schema.$ref.replace("#/$defs/", "")];
  if (Array.isArray(value)) return value.map((item) => asSpelled(item, schema?.items, defs));
  if (value === null || typeof value !== "object") return value;
  const properties = schema?.properties ?? {};
  const spelled = {};
  for (const [name, member] of Object.entries(value)) {
    if (member === null) continue;
    const known =
      Object.keys(properties).find((p) => p.toLowerCase() === name.toLowerCase()) ?? name;
    spelled[known] = asSpelled(member, properties[known], defs);
  }
  return spelled;
};
const leniencyWarnings = (findings) =>
  findings.filter((f) => f.severity === "warning" && /null|case/.test(f.message));

// Each case breaks one fact of the schema in a copy of a valid document:
// a type, a length, a pattern, an enumeration, a range or a required member.
const breaks = [
  ["DocDtls.Dt written yyyy-mm-dd", (d) => (d.DocDtls.Dt = "2026-12-10")],
  ["DocDtls.Typ outside its list", (d) => (d.DocDtls.Typ = "BIL")],
  ["DocDtls.No starting with 0", (d) => (d.DocDtls.No = "0KA/102")],
  ["DocDtls.No longer than 16", (d) => (d.DocDtls.No = "KA/2026/102/0000000")],
  ["TranDtls.TaxSch outside its list", (d) => (d.TranDtls.TaxSch = "VAT")],
  ["TranDtls.SupTyp missing", (d) => delete d.TranDtls.SupTyp],
  ["SellerDtls.Gstin missing", (d) => delete d.SellerDtls.Gstin],
  ["SellerDtls.Gstin of the wrong form", (d) => (d.SellerDtls.Gstin = "29AAFCC9980M1Z")],
  ["SellerDtls.Pin as a string", (d) => (d.SellerDtls.Pin = "560025")],
  ["SellerDtls.Pin of five digits", (d) => (d.SellerDtls.Pin = 56002)],
  ["SellerDtls.Stcd as a number", (d) => (d.SellerDtls.Stcd = 29)],
  ["SellerDtls.LglNm too short", (d) => (d.SellerDtls.LglNm = "CC")],
  ["BuyerDtls.Pos missing", (d) => delete d.BuyerDtls.Pos],
  ["BuyerDtls missing", (d) => delete d.BuyerDtls],
  ["ItemList empty", (d) => (d.ItemList = [])],
  ["ItemList missing", (d) => delete d.ItemList],
  ["ItemList[0].SlNo as a number", (d) => (d.ItemList[0].SlNo = 1)],
  ["ItemList[0].IsServc not Y or N", (d) => (d.ItemList[0].IsServc = "Yes")],
  ["ItemList[0].HsnCd of three digits", (d) => (d.ItemList[0].HsnCd = "741")],
  ["ItemList[0].HsnCd as a number", (d) => (d.ItemList[0].HsnCd = 7411)],
  ["ItemList[0].UnitPrice missing", (d) => delete d.ItemList[0].UnitPrice],
  ["ItemList[0].GstRt below 0", (d) => (d.ItemList[0].GstRt = -5)],
  ["ItemList[0].Qty as a string", (d) => (d.ItemList[0].Qty = "1")],
  ["ItemList[0].Unit with digits", (d) => (d.ItemList[0].Unit = "M2")],
  ["ValDtls.RndOffAmt beyond 99.99", (d) => (d.ValDtls.RndOffAmt = 150)],
  ["Version missing", (d) => delete d.Version],
];

describe("the tool server's schemas under a 2020-12 validator", () => {
  const transport = new StdioClientTransport({ command: serverPath, args: [], stderr: "pipe" });
  const client = new Client({ name: "kestrelle-schema-check", version: "1.0.0" });
  let tools = [];
  const outputValidators = new Map();

  before(async () => {
    await client.connect(transport);
    tools = (await client.listTools()).tools;
  });
  after(async () => {
    await client.close();
  });

  const tool = (name) => tools.find((t) => t.name === name);
  // A call whose structuredContent must match the tool's output schema.
  const called = new Set();
  const call = async (name, args) => {
    const result = await client.callTool({ name, arguments: args });
    if (result.structuredContent !== undefined) {
      called.add(name);
      const validate = outputValidators.get(name);
      assert.ok(
        validate(result.structuredContent),
        `${name}: ${JSON.stringify(validate.errors)}`,
      );
    }
    return result;
  };

  it("compiles every input and output schema, none naming another dialect", () => {
    assert.ok(tools.length > 0);
    for (const t of tools) {
      for (const schema of [t.inputSchema, t.outputSchema]) {
        assert.equal(schema.$schema, undefined, `${t.name} names a $schema`);
        assert.equal(schema.type, "object");
      }
      newAjv().compile(t.inputSchema);
      outputValidators.set(t.name, newAjv().compile(t.outputSchema));
    }
  });

  it("takes every valid document of the fixtures, as the checker does", async () => {
    const validate = newAjv().compile(tool("check_einvoice").inputSchema);
    const schema = tool("check_einvoice").inputSchema;
    const validateDocument = newAjv().compile(schema.$defs.document);
    for (const { name, document } of fixtureDocuments()) {
      const args = { document, today: "2026-12-15", sandbox: name.includes("sandbox") };
      const checked = await call("check_einvoice", args);
      assert.equal(checked.structuredContent.valid, true, `${name}: ${checked.content[0].text}`);
      const spelled = asSpelled(document, schema.$defs.document, schema.$defs);
      // The sandbox's test GSTINs need not follow the production form, which
      // the schema's patterns hold: with sandbox, the checker only warns.
      const unforgiven = validateDocument(spelled)
        ? []
        : validateDocument.errors.filter(
            (e) =>
              !(args.sandbox && e.keyword === "pattern" && /\/(Gstin|TransId)$/.test(e.instancePath)),
          );
      assert.deepEqual(unforgiven, [], name);
      // Only what the checker read leniently keeps a document from the schema.
      if (!validate(args)) {
        assert.ok(leniencyWarnings(checked.structuredContent.findings).length > 0, name);
      }
    }
  });

  it("refuses each document that breaks a fact of the schema, as the checker does", async () => {
    const validate = newAjv().compile(tool("check_einvoice").inputSchema);
    const base = JSON.parse(
      readFileSync(new URL("intrastate_odd_paise.json", fixtures), "utf8"),
    );
    for (const [what, breakIt] of breaks) {
      const document = structuredClone(base);
      breakIt(document);
      assert.equal(validate({ document }), false, `the schema takes a document with ${what}`);
      const checked = await call("check_einvoice", { document, today: "2026-12-15" });
      assert.equal(
        checked.structuredContent.valid,
        false,
        `the checker takes a document with ${what}`,
      );
    }
  });

  it("matches every record of a session with its tool's output schema", async () => {
    const [one, two] = fixtureDocuments().filter((f) => !f.name.startsWith("registered/"));
    const today = "2026-12-15";
    await call("check_einvoice", { document: one.document, today });
    await call("check_einvoice", { document: one.text, today });
    await call("check_einvoice", { document: [one.document, two.document, one.document], today });
    await call("prepare_einvoice", { document: one.document, today });
    await call("prepare_einvoice", { document: [one.document, two.document], today });
    await call("render_tax_invoice", { document: one.text, today });
    const factsText = readFileSync(new URL("facts/laptops.json", fixtures), "utf8");
    const facts = JSON.parse(factsText);
    const drafted = await call("draft_einvoice", { facts, today });
    assert.equal(drafted.structuredContent.valid, true);
    await call("draft_einvoice", { facts: factsText, today });
    await call("draft_einvoice", { facts: { ...facts, lines: [] }, today });
    facts.lines[0].gst_rate = 17;
    const refused = await call("draft_einvoice", { facts, today });
    assert.equal(refused.structuredContent.document, null);
    await call("render_tax_invoice", { document: one.document, today, embed: true });
    await call("check_gstin", { gstin: "27AAPFU0939F1ZV" });
    await call("check_gstin", { gstin: "27AAPFU0939F1ZX" });
    for (const name of ["status", "compile_invoice", "generate_einvoice", "hsn_lookup", "route_pos"]) {
      await call(name, {});
    }
    await call("calculate_tds", { purchase_value: 100000, prior_purchases: 4950000 });
    // Every tool listed has had a record checked.
    assert.deepEqual([...called].sort(), tools.map((t) => t.name).sort());
  });
});

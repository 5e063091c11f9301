-- Generators and the before-insert triggers that fill keys the program leaves empty (see
-- 010_masters.sql for the script conventions).

-- Month totals: the program never sets R_SERVICE_TOTAL_ID.
CREATE GENERATOR GEN_R_SERVICE_TOTAL_ID;
SET GENERATOR GEN_R_SERVICE_TOTAL_ID TO 0;

-- Official service codes: the import never sets SERVICE_ID.
CREATE GENERATOR GEN_M_KYOTAKU_SERVICE_CODE_ID;
SET GENERATOR GEN_M_KYOTAKU_SERVICE_CODE_ID TO 0;

-- Non-benefit items: the table and its trigger M_SERVICE_GAI_BI come from the upgrader,
-- which cannot create the trigger unless this generator is already in the database.
CREATE GENERATOR GEN_M_SERVICE_GAI_ID;
SET GENERATOR GEN_M_SERVICE_GAI_ID TO 0;

SET TERM ^ ;

CREATE TRIGGER R_SERVICE_TOTAL_BI FOR R_SERVICE_TOTAL
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.R_SERVICE_TOTAL_ID IS NULL) THEN
        NEW.R_SERVICE_TOTAL_ID = GEN_ID(GEN_R_SERVICE_TOTAL_ID, 1);
END^

CREATE TRIGGER M_KYOTAKU_SERVICE_CODE_BI FOR M_KYOTAKU_SERVICE_CODE
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.SERVICE_ID IS NULL) THEN
        NEW.SERVICE_ID = GEN_ID(GEN_M_KYOTAKU_SERVICE_CODE_ID, 1);
END^

SET TERM ; ^
